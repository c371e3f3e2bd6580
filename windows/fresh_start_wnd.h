#pragma once
// A fresh start, from the parents' corner: a confirmation window with two choices. "Marks and
// gift progress" forgets the finished marks and the count towards the next prize car at a tap.
// "Also the N cars" takes a two-second hold with a filling ring (a stray tap never loses a
// garage), keeps the collection's text aside under "p_Cars.reset-YYYYMMDD-HHMMSS" (UTC) and
// empties the garage as well. Nothing else stored is touched.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/input/pointer_events.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "windows/window_controller.h"

// What the two choices do.
class FreshStart {
public:
    static void ClearMarks();
    // The marks and the cars; returns the key the collection's text was kept under ("" when
    // there was none to keep).
    static std::string ClearMarksAndCars();
    static std::string ResetKey();  // "p_Cars.reset-YYYYMMDD-HHMMSS" for the engine clock's now
};

// A button that acts only once held down for `_holdSeconds`; a ring of `_ring` dots lights up
// as the hold goes on, and goes dark again when the finger lifts early.
class HoldButton : public engine::Component,
                   public engine::PointerDownHandler,
                   public engine::PointerUpHandler,
                   public engine::PointerExitHandler {
public:
    float _holdSeconds = 2;
    std::vector<engine::Ref<engine::Image>> _ring;
    engine::Event<> OnHeld;

    const char* TypeName() const override { return "HoldButton"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnPointerExit(engine::PointerEventData& e) override;

    // The keyboard's Enter or Space held on it, as a finger.
    void KeyHold(bool down);
    // 0 to 1 while held.
    float Progress() const { return _held / _holdSeconds; }
    // Ready to act again (a button that now stands for something else).
    void Rearm();

private:
    void Show();
    bool _down = false;
    bool _done = false;
    float _held = 0;
};

class FreshStartWnd : public CloseWindow {
public:
    engine::Ref<engine::Button> _close;
    engine::Ref<engine::Button> _marksBtn;
    engine::Ref<HoldButton> _carsBtn;
    engine::Ref<engine::Text> _carsLabel;

    const char* TypeName() const override { return "FreshStartWnd"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnDestroy() override;

    void ClickClose();
    void ClickMarks();
    void OnCarsHeld();
    engine::Button* CloseButton() const override { return _close.Get(); }
};
