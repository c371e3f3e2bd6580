#pragma once
// The scrolling backdrop of an item: a tiled strip one tile wider than needed slides by whole
// tiles and jumps back, for ever. MoveBgAnim waits for the finished item; MoveBgAnimAuto
// starts when its scene starts.

#include "effects/i_item_anim.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/sprite_renderer.h"

namespace Animation {

class MoveBgAnim : public engine::Component, public IItemAnim {
public:
    engine::Ref<engine::SpriteRenderer> _bg;
    float _sec = 0;  // seconds per loop
    // Set: the strip travels to the left, so the scene seems to move to the right.
    bool rightAnim = true;
    engine::RoutineHandle _moveBg;
    engine::Vector3 start;
    engine::Vector3 end;

    const char* TypeName() const override { return "MoveBgAnim"; }
    void Fields(engine::FieldVisitor& v) override;
    // Each call starts a loop of its own; _moveBg keeps the latest.
    void Play() override;
    void OnDestroy() override;
};

class MoveBgAnimAuto : public MoveBgAnim {
public:
    const char* TypeName() const override { return "MoveBgAnimAuto"; }
    void Start() override;
};

}  // namespace Animation
