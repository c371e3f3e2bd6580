/*
 * Keeps an on/off state and mirrors it in the enabled flag of a graphic. Taps and script calls end
 * in Set, while loading writes the state directly, so the load and start-up hooks bring the
 * graphic in line without raising the event.
 */
#include "engine/ui/toggle.h"

#include "engine/data/fields.h"

namespace engine {

void Toggle::Fields(FieldVisitor& v) {
    Selectable::Fields(v);
    Field(v, "isOn", _isOn);
    Field(v, "graphic", graphic);
}

void Toggle::OnFieldsLoaded() { ShowGraphic(); }

void Toggle::Awake() {
    Selectable::Awake();
    ShowGraphic();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    ShowGraphic();
}

// Code that builds a toggle sets its graphic after AddComponent (and so after Awake).
void Toggle::Start() { ShowGraphic(); }

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Press() {
    if (!IsInteractable()) return;
    SetIsOn(!_isOn);
}

void Toggle::OnPointerClick(PointerEventData&) { Press(); }

void Toggle::Set(bool on, bool notify) {
    // An unchanged value raises nothing, so a listener that sets the same value again cannot loop.
    if (_isOn == on) return;
    _isOn = on;
    ShowGraphic();
    if (notify) onValueChanged.Raise(_isOn);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.Get()) g->SetEnabled(_isOn);
}

}  // namespace engine
