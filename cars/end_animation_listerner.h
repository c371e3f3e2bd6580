#pragma once
// Relays the named events an animation fires to the callbacks registered for them.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {
class SceneObject;
}

class EndAnimationListerner : public engine::Component {
public:
    enum class eventsType { oneShot = 0, always = 1 };
    using Callback = engine::Delegate<void(engine::SceneObject*)>;
    struct animationListerner {
        std::string nameState;
        eventsType type = eventsType::oneShot;
        Callback callback;
        animationListerner() = default;
        animationListerner(std::string nameState_, eventsType type_, Callback callback_)
            : nameState(std::move(nameState_)), type(type_), callback(std::move(callback_)) {}
    };

    // Missing until the first addEvent.
    std::optional<std::vector<animationListerner>> list;

    const char* TypeName() const override { return "EndAnimationListerner"; }

    void addEvent(animationListerner val);
    // Called by the animations by name.
    void stateAnimation(const std::string& nameState);
};
