#pragma once
// The parents' corner's page of their own pictures: each file with its thumbnail and state
// (ready, being prepared, or why it cannot be played), a remove button that acts only after a
// two-second hold, "try the samples", "open the folder" and a short guide to drawing one.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/input/pointer_events.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "windows/fresh_start_wnd.h"
#include "windows/window_controller.h"

// One picture's place on the page.
class MyPictureSlot : public engine::Component {
public:
    engine::Ref<engine::Image> _thumb;
    engine::Ref<engine::Text> _name;
    engine::Ref<engine::Text> _state;
    engine::Ref<HoldButton> _remove;

    const char* TypeName() const override { return "MyPictureSlot"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;
    // Shows this file; a new one rearms the remove button.
    void Show(const std::string& file);
    void OnRemoveHeld();

private:
    std::string _file;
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
