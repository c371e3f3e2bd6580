// Translation catalogues (.mo) from the locale folder: the check that stands before gettext.
// Every string of an accepted catalogue is read end to end, as gettext would read it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/platform/text_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!engine::CheckMoCatalogue(bytes)) return 0;
    // Accepted: the tables and strings lie inside the buffer (AddressSanitizer checks each read).
    bool swap = data[0] == 0x95;
    auto rd = [&](size_t at) {
        uint32_t w;
        std::memcpy(&w, data + at, 4);
        return swap ? __builtin_bswap32(w) : w;
    };
    uint32_t n = rd(8), orig = rd(12), trans = rd(16);
    size_t total = 0;
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t table : {orig, trans}) {
            uint32_t at = rd(table + i * 8 + 4);
            total += std::strlen(reinterpret_cast<const char*>(data) + at);
        }
    (void)total;
    return 0;
}
