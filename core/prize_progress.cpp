#include "core/prize_progress.h"

#include <optional>

#include "core/stored_key.h"
#include "engine/data/preferences.h"

namespace {
std::optional<bool> g_keep;  // read once a run, then kept with every write
}

bool PrizeProgress::Keep() {
    if (!g_keep) g_keep = StoredKey::ReadInt(keepKey, 0, 0, 1) == 1;
    return *g_keep;
}

void PrizeProgress::SetKeep(bool on, int countNow) {
    g_keep = on;
    engine::Preferences::SetInt(keepKey, on ? 1 : 0);
    if (on)
        engine::Preferences::SetInt(countKey, countNow);
    else
        engine::Preferences::DeleteKey(countKey);
}

int PrizeProgress::ReadCount() {
    if (!Keep()) return 0;
    // A count of 5 was stored in the one frame between the fifth finish and its reset: the
    // prize scene never came, so the run starts one short of it. Anything else out of range is
    // damage.
    const int count = StoredKey::ReadInt(countKey, 0, 0, 5);
    return count > 4 ? 4 : count;
}

void PrizeProgress::OnCountChanged(int count) {
    if (Keep()) engine::Preferences::SetInt(countKey, count);
}

void PrizeProgress::ForgetForTesting() { g_keep.reset(); }
