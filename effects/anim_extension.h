#pragma once
// Timed moves the decorations are built from.

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"

namespace Animation {

class AnimExtension {
public:
    // Moves obj towards the world position `to` over sec seconds of frame time; callers
    // co_await it. The start point is taken when the move begins. The last step happens while
    // the clock is still short of sec, so the object ends a fraction of a frame's motion short
    // of `to`: the looping strips rely on that and jump back on their own. Once obj is gone
    // the move only lets the time run out.
    static engine::Routine Move(engine::Ref<engine::SceneObject> obj, engine::Vector3 to, float sec);
};

}  // namespace Animation
