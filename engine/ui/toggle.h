#pragma once
// A switch: a tap flips it, and its graphic (a checkmark, say) shows only while it is on.

#include "engine/core/event.h"
#include "engine/ui/button.h"

namespace engine {

class Toggle : public Selectable, public PointerClickHandler {
public:
    // Shown while the toggle is on: the toggle enables and disables this component.
    Ref<Graphic> graphic;
    // Raised with the new value each time it changes, by a tap or by SetIsOn.
    Event<bool> onValueChanged;

    const char* TypeName() const override { return "Toggle"; }
    void Fields(FieldVisitor& v) override;
    void OnFieldsLoaded() override;
    void Awake() override;
    void OnEnable() override;
    void Start() override;

    bool IsOn() const { return _isOn; }
    void SetIsOn(bool on);
    // Changes the value (and the graphic) without raising onValueChanged, for code that
    // restores a saved state.
    void SetIsOnWithoutNotify(bool on);
    // What a tap does: flips the value when the toggle takes taps.
    void Press();

    void OnPointerClick(PointerEventData& e) override;

private:
    void Set(bool on, bool notify);
    void ShowGraphic();

    bool _isOn = false;
};

}  // namespace engine
