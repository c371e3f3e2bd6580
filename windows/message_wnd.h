#pragma once
// The simplest window: a text with an OK and a close button.

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "windows/window_controller.h"

class MessageWnd : public CloseWindow {
public:
    engine::Ref<engine::Text> _message;
    engine::Ref<engine::Button> _closeBtn;
    engine::Ref<engine::Button> _okBtn;

    const char* TypeName() const override { return "MessageWnd"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Ini(const std::string& massage);
    void Close();
    engine::Button* CloseButton() const override { return _closeBtn.Get(); }
};
