/*
 * Swaps a renderer's sprite between two pictures from one endless routine.
 */
#include "effects/swap_lights.h"

#include "engine/data/fields.h"

void SwapLights::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_spriteRend", _spriteRend);
    engine::Field(v, "_first", _first);
    engine::Field(v, "_second", _second);
    engine::Field(v, "delayFirst", delayFirst);
    engine::Field(v, "delaySecond", delaySecond);
}

void SwapLights::Start() { StartRoutine(Swap()); }

engine::Routine SwapLights::Swap() {
    for (;;) {
        // Set before the wait, so the first picture shows from the start. Delays of 0.5 and 0.2
        // give a cycle of 0.7 seconds.
        if (engine::SpriteRenderer* r = _spriteRend.Get()) r->sprite = _first;
        co_await engine::Seconds{delayFirst};
        if (engine::SpriteRenderer* r = _spriteRend.Get()) r->sprite = _second;
        co_await engine::Seconds{delaySecond};
    }
}
