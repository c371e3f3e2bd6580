#pragma once
// The parents' corner: the grown-ups' own window, opened from the settings window through the
// parental gate. It is a column of rows, each a self-contained control carried by the window's
// template (its component holds its own code), so that a new setting or page is a new row of
// the template and needs nothing of this window. OpenWindowBtn is the row control that opens a
// further page over the corner.

#include <memory>

#include "engine/core/object.h"
#include "engine/data/template.h"
#include "engine/ui/button.h"
#include "windows/window_controller.h"

class ParentsCornerWnd : public CloseWindow {
public:
    engine::Ref<engine::Button> _close;

    const char* TypeName() const override { return "ParentsCornerWnd"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnDestroy() override;

    void ClickClose();
    engine::Button* CloseButton() const override { return _close.Get(); }
};

// A button that opens a window from its template over the window it stands in (a page of the
// parents' corner, a confirmation).
class OpenWindowBtn : public engine::Component {
public:
    engine::Ref<engine::Button> _btn;
    std::shared_ptr<engine::Template> _windowPref;

    const char* TypeName() const override { return "OpenWindowBtn"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    void Click();
    // The window it opened, while that stands.
    CloseWindow* Opened() const { return _opened.Get(); }

private:
    engine::Ref<CloseWindow> _opened;
};
