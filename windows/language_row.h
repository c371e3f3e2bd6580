#pragma once
// The parents' corner's row of languages: one badge per choice, each showing the language's
// name in itself ("as the system" in the current language). Tapping one changes every text at
// once and stores the choice; the chosen badge is lit.

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class LanguageBadge final : public engine::Component {
public:
    std::string code;  // "" for the system's language
    engine::Ref<engine::Button> _btn;
    engine::Ref<engine::Image> _image;

    const char* TypeName() const override { return "LanguageBadge"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    void Click();
    bool Lit() const;
    // Lights the badge of the current choice on every row that stands.
    static void ShowAll();

private:
    void Show();
};
