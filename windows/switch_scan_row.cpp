/*
 * Holds the step time of one-switch play in tenths of a second and backs the badges that choose
 * it. Read and Store both pass their value through Sanitise and leave the result in g_current,
 * which Current and Lit use without going to storage. Before either has run, Current returns 0.
 */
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
    // Stops one short of the end so that i + 1 stays inside the array: 15 gives 20, while 40
    // matches nothing here and falls through to 0.
    for (size_t i = 0; i + 1 < std::size(kSteps); ++i)
        if (kSteps[i] == v) return kSteps[i + 1];
    return 0;
}
}  // namespace switch_scan

void SwitchScanBadge::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "tenths", tenths);
    BadgeFields(v);
}

// Stored even when it is the value already held: a damaged value stays until the row writes it.
bool SwitchScanBadge::Choose() {
    switch_scan::Store(tenths);
    return true;
}

bool SwitchScanBadge::Lit() const { return switch_scan::Current() == switch_scan::Sanitise(tenths); }
