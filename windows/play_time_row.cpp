#include "windows/play_time_row.h"

#include <algorithm>
#include <vector>

#include "core/play_time.h"
#include "engine/data/fields.h"
#include "windows/choice_badge.h"

namespace {
std::vector<PlayTimeBadge*>& Standing() {
    static std::vector<PlayTimeBadge*> all;
    return all;
}
}  // namespace

void PlayTimeBadge::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "minutes", minutes);
    engine::Field(v, "_btn", _btn);
    engine::Field(v, "_image", _image);
}

void PlayTimeBadge::Awake() {
    Standing().push_back(this);
    if (engine::Button* b = _btn.Get()) b->onClick += engine::Handler<&PlayTimeBadge::Click>(this);
    Show();
}

void PlayTimeBadge::OnDestroy() {
    std::erase(Standing(), this);
    if (engine::Button* b = _btn.Get()) b->onClick -= engine::Handler<&PlayTimeBadge::Click>(this);
}

void PlayTimeBadge::Click() {
    if (PlayTime::SetLimitMinutes(minutes)) ShowAll();
}

bool PlayTimeBadge::Lit() const { return PlayTime::LimitMinutes() == minutes; }

void PlayTimeBadge::Show() { ShowChoiceBadge(*this, _image.Get(), Lit()); }

void PlayTimeBadge::ShowAll() {
    for (PlayTimeBadge* b : Standing()) b->Show();
}
