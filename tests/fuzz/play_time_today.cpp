// The stored day's play time: what parses formats back to the same text, and stays in range.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/play_time.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto t = PlayTime::ParseToday(text)) {
        if (PlayTime::FormatToday(*t) != text) __builtin_trap();
        if (t->played < 0 || t->granted < 0 || t->played > PlayTime::MAX_DAY_SECONDS ||
            t->granted > PlayTime::MAX_DAY_SECONDS)
            __builtin_trap();
    }
    return 0;
}
