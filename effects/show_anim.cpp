/*
 * Fades a sprite in from a routine started in Awake, then raises the end event inherited from
 * EndAnim.
 */
#include "effects/show_anim.h"

#include "effects/alpha.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/data/fields.h"

void ShowAnim::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_secAnim", _secAnim);
    engine::Field(v, "_delaySec", _delaySec);
}

void ShowAnim::Awake() {
    _renderer = GetComponent<engine::SpriteRenderer>();
    // Hidden at once, or the picture would be visible during the delay.
    SetAlpha(_renderer.Get(), 0);
    StartRoutine(FadeIn());
}

engine::Routine ShowAnim::FadeIn() {
    co_await engine::Seconds{_delaySec};
    float t = 0;
    while (t < _secAnim) {
        SetAlpha(_renderer.Get(), engine::Mathf::Clamp01(t / _secAnim));
        t += engine::Time::DeltaTime();
        co_await engine::NextFrame{};
    }
    InvokeEndAnim();
}
