#include "windows/language_row.h"

#include <algorithm>
#include <vector>

#include "core/language_choice.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"
#include "engine/ui/text.h"

namespace {
std::vector<LanguageBadge*>& Standing() {
    static std::vector<LanguageBadge*> all;
    return all;
}
// The chosen badge in its full colour, the others dimmed.
const engine::Color kLit{1, 1, 1, 1};
const engine::Color kUnlit{0.62f, 0.64f, 0.7f, 1};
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

void LanguageBadge::Show() {
    const bool lit = Lit();
    if (engine::Image* img = _image.Get()) img->color = lit ? kLit : kUnlit;
    // And its name in bold.
    for (engine::Transform* child : GetTransform().Children())
        if (auto* t = child->GetSceneObject().GetComponent<engine::Text>()) t->fontStyle = lit ? engine::FontStyle::Bold : engine::FontStyle::Normal;
}

void LanguageBadge::ShowAll() {
    for (LanguageBadge* b : Standing()) b->Show();
}
