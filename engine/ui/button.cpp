/*
 * Turns pointer events into a visual state and shows that state on a graphic. The handlers update
 * two flags, pressed and inside, and the program-wide selection; ApplyState then derives the state
 * afresh through CurrentState and writes a tint or a replacement sprite to the target. A click
 * takes a separate path: it raises the button's event, if the button accepts input, and leaves the
 * state alone.
 */
#include "engine/ui/button.h"

#include "engine/core/scene_object.h"
#include "engine/data/fields.h"

namespace engine {
namespace {
Ref<Selectable>& SelectedNow() {
    static Ref<Selectable> s;
    return s;
}
}  // namespace

void Selectable::ColorBlock::Fields(FieldVisitor& v) {
    Field(v, "normalColor", normalColor);
    Field(v, "highlightedColor", highlightedColor);
    Field(v, "pressedColor", pressedColor);
    Field(v, "selectedColor", selectedColor);
    Field(v, "disabledColor", disabledColor);
}

void Selectable::SpriteState::Fields(FieldVisitor& v) {
    Field(v, "highlightedSprite", highlightedSprite);
    Field(v, "pressedSprite", pressedSprite);
    Field(v, "selectedSprite", selectedSprite);
    Field(v, "disabledSprite", disabledSprite);
}

void Selectable::Fields(FieldVisitor& v) {
    Field(v, "interactable", _interactable);
    Field(v, "transition", transition);
    Field(v, "targetGraphic", targetGraphic);
    Field(v, "colors", colors);
    Field(v, "spriteState", _spriteState);
}

void Selectable::Awake() { ApplyState(); }
void Selectable::OnEnable() { ApplyState(); }
void Selectable::OnDisable() {
    // Without this, a control disabled in the middle of a press would come back looking pressed.
    _pointerDown = _pointerInside = false;
    ApplyState();
}

void Selectable::SetInteractable(bool v) {
    if (_interactable == v) return;
    _interactable = v;
    // The inside flag is kept, so a control made interactable again under the pointer shows as
    // highlighted at once.
    if (!v) _pointerDown = false;
    ApplyState();
}

bool Selectable::IsInteractable() const { return _interactable && IsActiveAndEnabled(); }

void Selectable::SetSpriteState(SpriteState s) {
    _spriteState = std::move(s);
    ApplyState();
}

Graphic* Selectable::Target() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

// The order of the tests is the priority. A press dragged off the control falls through to
// Selected, as the press also selected it, and turns Pressed again when the pointer returns.
Selectable::State Selectable::CurrentState() const {
    if (!_interactable) return State::Disabled;
    if (_pointerDown && _pointerInside) return State::Pressed;
    if (_pointerInside) return State::Highlighted;
    if (SelectedNow().Get() == this) return State::Selected;
    return State::Normal;
}

void Selectable::ApplyState() {
    Graphic* g = Target();
    if (!g) return;
    State s = CurrentState();
    if (transition == Transition::ColorTint) {
        // Indexed by State, so the entries must stay in the order of that enum.
        const Color table[] = {colors.normalColor, colors.highlightedColor, colors.pressedColor,
                               colors.selectedColor, colors.disabledColor};
        g->stateTint = table[static_cast<int>(s)];
    } else {
        // Clears a tint left from a time when the transition was ColorTint.
        g->stateTint = Color::White();
    }
    if (transition == Transition::SpriteSwap)
        if (auto* img = dynamic_cast<Image*>(g)) {
            // Stays null for Normal, which removes the override set by an earlier state.
            std::shared_ptr<Sprite> sp;
            switch (s) {
                case State::Highlighted: sp = _spriteState.highlightedSprite; break;
                case State::Pressed: sp = _spriteState.pressedSprite; break;
                case State::Selected: sp = _spriteState.selectedSprite; break;
                case State::Disabled: sp = _spriteState.disabledSprite; break;
                case State::Normal: break;
            }
            img->overrideSprite = sp;
        }
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    _pointerDown = true;
    // A press counts as inside even when no enter event came before it.
    _pointerInside = true;
    Selectable* previous = SelectedNow().Get();
    SelectedNow() = this;
    // Must follow the change of selection: the previous control compares itself with the current
    // one and would otherwise still find itself selected.
    if (previous && previous != this) previous->ApplyState();
    ApplyState();
}

void Selectable::OnPointerUp(PointerEventData&) {
    _pointerDown = false;
    ApplyState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    _pointerInside = true;
    ApplyState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    _pointerInside = false;
    ApplyState();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
    if (!IsInteractable()) return;
    onClick.Raise();
}

}  // namespace engine
