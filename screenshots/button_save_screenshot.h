#pragma once
// A button that saves a picture of the screen into the user's pictures folder, numbered on
// from the last one ever saved.

#include <string>

#include "engine/core/component.h"

class ButtonSaveScreenshot : public engine::Component {
public:
    std::string Name = "Constructor";
    std::string NameSaveIndex = "IndexScreenshot";
    std::string androidScreen;  // the PNG bytes of the last capture

    const char* TypeName() const override { return "ButtonSaveScreenshot"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    void OnClick();
    engine::Routine TakeScreenshot();
    // Writes the last capture as the next numbered picture.
    void ScreeShootDo();
    void OnAllow();

private:
    engine::Routine Capture();
};

void RegisterScreenshotComponents();
