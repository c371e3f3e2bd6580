#pragma once
// A switch made of two buttons: the "on" button is shown while the switch is off (a tap turns
// it on) and the "off" button while it is on.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"

class SwitchButton : public engine::Component {
public:
    engine::Ref<engine::Button> on;
    engine::Ref<engine::Button> off;
    bool defaultState = false;
    engine::Event<bool> StateChanged;

    const char* TypeName() const override { return "SwitchButton"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    void OnClickOn();
    void OnClickOff();
    void SetState(bool value);

private:
    void Show(bool value);
};
