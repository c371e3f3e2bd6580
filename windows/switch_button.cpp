/*
 * Shows one of two buttons and reports taps through StateChanged. Both click handlers go through
 * SetState, which raises the event and then swaps the buttons; Awake calls Show directly, so the
 * starting state raises no event.
 */
#include "windows/switch_button.h"

#include "engine/core/scene_object.h"
#include "engine/data/fields.h"

void SwitchButton::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "on", on);
    engine::Field(v, "off", off);
    engine::Field(v, "defaultState", defaultState);
}

void SwitchButton::Awake() {
    if (engine::Button* b = on.Get()) b->onClick += engine::Handler<&SwitchButton::OnClickOn>(this);
    if (engine::Button* b = off.Get()) b->onClick += engine::Handler<&SwitchButton::OnClickOff>(this);
    Show(defaultState);
}

void SwitchButton::OnDestroy() {
    if (engine::Button* b = on.Get()) b->onClick -= engine::Handler<&SwitchButton::OnClickOn>(this);
    if (engine::Button* b = off.Get()) b->onClick -= engine::Handler<&SwitchButton::OnClickOff>(this);
}

void SwitchButton::OnClickOn() { SetState(true); }
void SwitchButton::OnClickOff() { SetState(false); }

void SwitchButton::SetState(bool value) {
    // Listeners run before the swap, while the previous state's button is still the one showing.
    StateChanged.Raise(value);
    Show(value);
}

void SwitchButton::Show(bool value) {
    // With value true, on is hidden and off is shown.
    if (engine::Button* b = on.Get()) b->GetSceneObject().SetActive(!value);
    if (engine::Button* b = off.Get()) b->GetSceneObject().SetActive(value);
}
