#pragma once
// The parents' corner's row of languages: one badge per choice, each showing the language's
// name in itself ("as the system" in the current language). Tapping one changes every text at
// once and stores the choice; the chosen badge is lit.

#include <string>

#include "windows/choice_badge.h"

class LanguageBadge final : public ChoiceBadge<LanguageBadge> {
public:
    std::string code;  // "" for the system's language

    const char* TypeName() const override { return "LanguageBadge"; }
    void Fields(engine::FieldVisitor& v) override;

    bool Choose();
    bool Lit() const;
};
