/*
 * Pulses a sprite's alpha from a routine that starts either in Awake or on another animation's end
 * event. Awake hides the sprite first, so it stays unseen while waiting for that event.
 */
#include "effects/transparent_anim.h"

#include <utility>

#include "effects/alpha.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/data/fields.h"

void TransparentAnim::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_endAnim", _endAnim);
    engine::Field(v, "_secAnimMin", _secAnimMin);
    engine::Field(v, "_secAnimMax", _secAnimMax);
    engine::Field(v, "_minTransparent", _minTransparent);
}

void TransparentAnim::Awake() {
    _renderer = GetComponent<engine::SpriteRenderer>();
    SetAlpha(_renderer.Get(), 0);
    if (EndAnim* e = _endAnim.Get()) {
        e->AddOnEndAnim(engine::Handler<&TransparentAnim::OnEndAnim>(this));
        // Remembers where the handler was added, so OnDestroy removes it from the same object even
        // if _endAnim has changed since.
        _subscribed = e;
    } else {
        StartPulse();
    }
}

void TransparentAnim::OnDestroy() {
    if (EndAnim* e = _subscribed.Get()) e->RemoveOnEndAnim(engine::Handler<&TransparentAnim::OnEndAnim>(this));
}

void TransparentAnim::OnEndAnim() { StartPulse(); }

void TransparentAnim::StartPulse() {
    // An animation that ends twice must not start a second pulse fighting the first.
    if (_pulse.IsRunning()) return;
    _pulse = StartRoutine(Pulse());
}

engine::Routine TransparentAnim::Pulse() {
    float a = 1, b = _minTransparent;
    // Drawn once per pulse, so a wide range keeps neighbouring pictures out of step. It is the
    // time of one leg, down or up.
    const float cycle = engine::Random::Range(_secAnimMin, _secAnimMax);
    float t = 0;
    for (;;) {
        if (t >= cycle) {
            // The ends trade places for the way back. With _minTransparent 0.2, the middle of
            // either leg gives 0.6.
            std::swap(a, b);
            t = 0;
        }
        const float k = cycle > 0 ? engine::Mathf::Clamp01(t / cycle) : 1.0f;
        SetAlpha(_renderer.Get(), a + k * (b - a));
        t += engine::Time::DeltaTime();
        co_await engine::NextFrame{};
    }
}
