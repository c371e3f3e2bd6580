/*
 * Moves an object in a straight line, fetching it anew from its Ref after every wait because it
 * may be destroyed meanwhile.
 */
#include "effects/anim_extension.h"

#include "engine/core/time.h"

namespace Animation {

engine::Routine AnimExtension::Move(engine::Ref<engine::SceneObject> obj, engine::Vector3 to, float sec) {
    engine::SceneObject* first = obj.Get();
    const engine::Vector3 p0 = first ? first->GetTransform().Position() : to;
    float t = 0;
    // With sec 1 and frames of 0.25 the object is placed at 0, 25, 50 and 75 percent of the way.
    while (t < sec) {
        if (engine::SceneObject* o = obj.Get())
            o->GetTransform().SetPosition(p0 + (to - p0) * engine::Mathf::Clamp01(t / sec));
        t += engine::Time::DeltaTime();
        co_await engine::NextFrame{};
    }
}

}  // namespace Animation
