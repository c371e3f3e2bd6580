#pragma once
// The parents' corner's page of their own pictures: each file with its thumbnail and state
// (ready, being prepared, or why it cannot be played), a remove button that acts only after a
// two-second hold, "try the samples", "open the folder" and a short guide to drawing one.

#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/input/pointer_events.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "windows/window_controller.h"

// A button that acts once it has been held down for `seconds`; its fill shows how far.
class HoldButton : public engine::Component, public engine::PointerDownHandler, public engine::PointerUpHandler,
                   public engine::PointerExitHandler {
public:
    engine::Ref<engine::Image> _fill;
    float seconds = 2;
    std::function<void()> onHeld;

    const char* TypeName() const override { return "HoldButton"; }
    void Fields(engine::FieldVisitor& v) override;
    void Update() override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnPointerExit(engine::PointerEventData& e) override;
    float Held() const { return _held; }

private:
    void Let();
    bool _down = false, _fired = false;
    float _held = 0;
};

// One picture's place on the page.
class MyPictureSlot : public engine::Component {
public:
    engine::Ref<engine::Image> _thumb;
    engine::Ref<engine::Text> _name;
    engine::Ref<engine::Text> _state;
    engine::Ref<HoldButton> _remove;

    const char* TypeName() const override { return "MyPictureSlot"; }
    void Fields(engine::FieldVisitor& v) override;
};

class MyPicturesWnd : public CloseWindow {
public:
    engine::Ref<engine::Button> _close;
    engine::Ref<engine::Button> _samples;
    engine::Ref<engine::Button> _folder;
    engine::Ref<engine::Text> _more;  // how many more files the folder holds than the page shows
    engine::Ref<engine::Text> _empty;
    std::vector<engine::Ref<MyPictureSlot>> _slots;

    const char* TypeName() const override { return "MyPicturesWnd"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    engine::Button* CloseButton() const override { return _close.Get(); }

    void ClickClose();
    void ClickSamples();
    void ClickFolder();
    // Shows the entries as they are now.
    void Refresh();

private:
    uint64_t _shown = ~uint64_t{0};
};

void RegisterMyPicturesComponents();
