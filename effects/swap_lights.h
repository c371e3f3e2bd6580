/*
 * Holds the renderer, the two pictures and their times for a routine that Start launches.
 */
#pragma once
// A light that alternates between two pictures, each for its own time.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/sprite_renderer.h"

class SwapLights : public engine::Component {
public:
    engine::Ref<engine::SpriteRenderer> _spriteRend;
    // Shared ownership keeps each picture loaded while the renderer is showing the other one.
    std::shared_ptr<engine::Sprite> _first;
    std::shared_ptr<engine::Sprite> _second;
    // Seconds that _first stays up; delaySecond does the same for _second.
    float delayFirst = 0;
    float delaySecond = 0;

    const char* TypeName() const override { return "SwapLights"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

private:
    engine::Routine Swap();
};
