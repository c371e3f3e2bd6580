#pragma once
// An endless strip (clouds, a shore, hills) that drifts sideways across the view: a tiled
// sprite a few tiles wide slides in from one side and then moves one tile at a time, jumping
// back by one tile after each, so the repeat of the picture hides the jump.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/sprite_renderer.h"

namespace engine {
class FieldVisitor;
}

namespace Animation {

class CloudPartAnim {
public:
    float sec = 0;  // seconds per tile
    engine::Ref<engine::SpriteRenderer> _cloud;
    bool rightAnim = true;  // travels to the right
    engine::Vector3 startPos;
    engine::Vector3 endPos;
    float _firstMoveSec = 0;

    void Fields(engine::FieldVisitor& v);

    // Sizes and places the strip and starts its loop as a routine of owner (the component that
    // holds this record). Does nothing (logged) without a strip, a sprite, a main camera or a
    // positive tile time.
    void StartAnim(engine::Component* owner);
};

}  // namespace Animation
