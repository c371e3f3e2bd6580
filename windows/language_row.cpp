#include "windows/language_row.h"

#include <algorithm>
#include <vector>

#include "core/language_choice.h"
#include "engine/data/fields.h"
#include "windows/choice_badge.h"

namespace {
std::vector<LanguageBadge*>& Standing() {
    static std::vector<LanguageBadge*> all;
    return all;
}
}  // namespace

void LanguageBadge::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "code", code);
    engine::Field(v, "_btn", _btn);
    engine::Field(v, "_image", _image);
}

void LanguageBadge::Awake() {
    Standing().push_back(this);
    if (engine::Button* b = _btn.Get()) b->onClick += engine::Handler<&LanguageBadge::Click>(this);
    Show();
}

void LanguageBadge::OnDestroy() {
    std::erase(Standing(), this);
    if (engine::Button* b = _btn.Get()) b->onClick -= engine::Handler<&LanguageBadge::Click>(this);
}

void LanguageBadge::Click() {
    if (LanguageChoice::Choose(code)) ShowAll();
}

bool LanguageBadge::Lit() const { return LanguageChoice::Current() == code; }

void LanguageBadge::Show() { ShowChoiceBadge(*this, _image.Get(), Lit()); }

void LanguageBadge::ShowAll() {
    for (LanguageBadge* b : Standing()) b->Show();
}
