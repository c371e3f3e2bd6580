// Pictures from files and the network (resources, cached promotion images): the header check,
// then the decoder for what passes it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/log.h"
#include "engine/platform/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetStderr(false), true);
    (void)quiet;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto header = engine::ReadImageHeader(bytes);
    // Small limits keep each run quick; the decoder sees only what the check lets through.
    engine::ImageLimits small{512 * 512, 1024, 1u << 20};
    if (header && engine::CheckImageHeader(bytes, "fuzz", small)) {
        auto img = engine::DecodeImage(bytes, "fuzz");
        if (img && (uint32_t(img->width) != header->width || uint32_t(img->height) != header->height)) __builtin_trap();
    }
    return 0;
}
