#pragma once
// An animation that tells others when it has finished. Animation clips end with the event
// "InvokeEndAnim"; ShowAnim raises it itself.

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"

class EndAnim : public engine::Component {
public:
    engine::Event<> OnEndAnim;

    const char* TypeName() const override { return "EndAnim"; }
    void AddOnEndAnim(engine::Delegate<void()> callback);
    void RemoveOnEndAnim(const engine::Delegate<void()>& callback);
    void InvokeEndAnim();
    // The animation event of that name.
    void InvokeEndAnimEvent(const std::string& argument);
};
