// The stored marks of finished pictures and the play log: whatever reads back writes as compact
// text that reads back to the same records. The first byte chooses the reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/finished_items.h"
#include "core/play_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        FinishedItems::Packs packs, again;
        if (!FinishedItems::Parse(text, packs)) return 0;
        const std::string out = FinishedItems::ToText(packs);
        if (!FinishedItems::Parse(out, again) || FinishedItems::ToText(again) != out) __builtin_trap();
    } else {
        std::vector<PlayLog::Day> days, again;
        if (!PlayLog::Parse(text, days)) return 0;
        if (days.size() > PlayLog::kMaxDays) __builtin_trap();
        const std::string out = PlayLog::ToText(days);
        if (!PlayLog::Parse(out, again) || PlayLog::ToText(again) != out) __builtin_trap();
    }
    return 0;
}
