// A parent's own SVG drawing, as the structure reader sees it before anything draws it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/art/svg_structure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Bounded: the reader's own limits are tested by the drawings' table, not by the fuzzer.
    if (size > 256 * 1024) return 0;
    auto r = engine::art::ReadSvgStructure(std::string_view(reinterpret_cast<const char*>(data), size));
    if (r.drawing) {
        // What comes out is read again the same way: the ids it added are kept.
        auto again = engine::art::ReadSvgStructure(r.drawing->bytes);
        if (!again.drawing || again.drawing->parts.size() != r.drawing->parts.size()) __builtin_trap();
        for (size_t i = 0; i < r.drawing->parts.size(); ++i)
            if (again.drawing->parts[i].id != r.drawing->parts[i].id) __builtin_trap();
    }
    return 0;
}
