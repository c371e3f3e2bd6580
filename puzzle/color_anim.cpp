/*
 * Runs an endless one-way fade of a sprite's tint as a routine whose single stored handle both
 * blocks a second start and lets the fade be stopped.
 */
#include "puzzle/color_anim.h"

#include "engine/core/time.h"
#include "engine/data/fields.h"

void ColorAnim::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_sprite", _sprite);
    engine::Field(v, "_fromColor", _fromColor);
    engine::Field(v, "_ToColorColor", _ToColorColor);
    engine::Field(v, "_sec", _sec);
}

void ColorAnim::PlayAnim() {
    if (_colorAnim.IsRunning()) return;
    _colorAnim = StartRoutine(Flash());
}

void ColorAnim::StopAnim() {
    if (!_colorAnim.IsRunning()) return;
    _colorAnim.Cancel();
    // Cancelling leaves the tint wherever the fade was, so the resting colour is set explicitly.
    if (engine::SpriteRenderer* s = _sprite.Get()) s->color = _ToColorColor;
    _colorAnim.Reset();
}

engine::Routine ColorAnim::Flash() {
    for (;;) {
        if (engine::SpriteRenderer* s = _sprite.Get()) s->color = _fromColor;
        float elapsed = 0;
        while (elapsed <= _sec) {
            // With 0.5 s, f is 0.5 after 0.25 s; past the end the outer loop jumps back to
            // _fromColor.
            float f = _sec > 0 ? engine::Mathf::Clamp01(elapsed / _sec) : 1.0f;
            if (engine::SpriteRenderer* s = _sprite.Get()) s->color = _fromColor + (_ToColorColor - _fromColor) * f;
            co_await engine::NextFrame{};
            elapsed += engine::Time::DeltaTime();
        }
    }
}
