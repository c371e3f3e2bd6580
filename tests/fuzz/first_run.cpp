// The stored first-run date: what parses formats back to the same text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/first_run_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto t = FirstRunData::Parse(text))
        if (FirstRunData::Format(*t) != text) __builtin_trap();
    return 0;
}
