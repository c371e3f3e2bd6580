#pragma once
// Selectable elements and the button. A selectable shows its state (normal, highlighted under
// the mouse, pressed, selected after a press, disabled) on its target graphic, by tint or by
// sprite swap.

#include <memory>

#include "engine/data/field_visitor.h"
#include "engine/core/event.h"
#include "engine/input/pointer_events.h"
#include "engine/ui/graphic.h"

namespace engine {

class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler {
public:
    enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2 };
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    struct ColorBlock {
        Color normalColor{1, 1, 1, 1};
        Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
        Color pressedColor{0.78f, 0.78f, 0.78f, 1};
        Color selectedColor{0.96f, 0.96f, 0.96f, 1};
        Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
        void Fields(FieldVisitor& v);
    };
    struct SpriteState {
        std::shared_ptr<Sprite> highlightedSprite, pressedSprite, selectedSprite, disabledSprite;
        void Fields(FieldVisitor& v);
    };

    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic;  // the graphic of the same object when not set
    ColorBlock colors;

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool v);
    // True when it accepts taps now: interactable, enabled and active.
    bool IsInteractable() const;
    const SpriteState& GetSpriteState() const { return _spriteState; }
    void SetSpriteState(SpriteState s);
    State CurrentState() const;
    Graphic* Target() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

protected:
    void ApplyState();

private:
    bool _interactable = true;
    SpriteState _spriteState;
    bool _pointerInside = false;
    bool _pointerDown = false;
};

class Button final : public Selectable, public PointerClickHandler {
public:
    Event<> onClick;

    const char* TypeName() const override { return "Button"; }
    void OnPointerClick(PointerEventData& e) override;
    // What a tap does, for code that presses the button itself.
    void Press();
};

}  // namespace engine

ENGINE_ENUM_RANGE(engine::Selectable::Transition, None, SpriteSwap);
