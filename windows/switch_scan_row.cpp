#include "windows/switch_scan_row.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/stored_key.h"
#include "engine/data/fields.h"
#include "engine/data/preferences.h"
#include "windows/choice_badge.h"

namespace switch_scan {
namespace {
int g_current = 0;
}
int Current() { return g_current; }

int Sanitise(int stored) {
    if (stored == 0) return 0;
    for (int s : kSteps)
        if (stored == s) return s;
    return 0;
}

int Read() {
    const int stored = StoredKey::ReadInt(key, 0, 0, 1000000);
    const int value = Sanitise(stored);
    if (value != stored)
        StoredKey::Damaged(key, std::to_string(stored), "it is not one of the step times 10, 15, 20, 30, 40");
    g_current = value;
    return value;
}

void Store(int tenths) {
    g_current = Sanitise(tenths);
    engine::Preferences::SetInt(key, g_current);
}

int Next(int tenths) {
    const int v = Sanitise(tenths);
    if (v == 0) return kSteps[0];
    for (size_t i = 0; i + 1 < std::size(kSteps); ++i)
        if (kSteps[i] == v) return kSteps[i + 1];
    return 0;
}
}  // namespace switch_scan

namespace {
std::vector<SwitchScanBadge*>& Standing() {
    static std::vector<SwitchScanBadge*> all;
    return all;
}
}  // namespace

void SwitchScanBadge::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "tenths", tenths);
    engine::Field(v, "_btn", _btn);
    engine::Field(v, "_image", _image);
}

void SwitchScanBadge::Awake() {
    Standing().push_back(this);
    if (engine::Button* b = _btn.Get()) b->onClick += engine::Handler<&SwitchScanBadge::Click>(this);
    Show();
}

void SwitchScanBadge::OnDestroy() {
    std::erase(Standing(), this);
    if (engine::Button* b = _btn.Get()) b->onClick -= engine::Handler<&SwitchScanBadge::Click>(this);
}

void SwitchScanBadge::Click() {
    switch_scan::Store(tenths);
    ShowAll();
}

bool SwitchScanBadge::Lit() const { return switch_scan::Current() == switch_scan::Sanitise(tenths); }

void SwitchScanBadge::Show() { ShowChoiceBadge(*this, _image.Get(), Lit()); }

void SwitchScanBadge::ShowAll() {
    for (SwitchScanBadge* b : Standing()) b->Show();
}
