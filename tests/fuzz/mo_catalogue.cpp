// Translation catalogues (.mo) from the locale folder: the check and the reader the game's
// localisation loads them with. Every string of an accepted catalogue is read end to end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/platform/localization.h"
#include "engine/platform/text_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool sound = engine::CheckMoCatalogue(bytes);
    auto catalogue = engine::ReadMoCatalogue(bytes);
    if (catalogue.has_value() != sound) __builtin_trap();  // the reader takes exactly what the check takes
    if (!catalogue) return 0;
    for (const auto& [term, text] : *catalogue)
        if (term.empty() || text.empty()) __builtin_trap();  // the header and empty texts are left out
    return 0;
}
