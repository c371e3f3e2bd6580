// Prepared pictures read back from the data folder: whatever the file holds, reading it gives a
// picture that agrees with its header and its source, or nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/render/prepared_pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetStderr(false), true);
    (void)quiet;
    // The source the seeds were written for: a small one keeps each run quick.
    engine::PreparedPictures::Source source;
    source.path = "Sprites/Menu/background";
    source.fileSize = 5000;
    source.modified = 1700000000000000000;
    source.width = 64;
    source.height = 48;
    const engine::PreparedPictures::Screen screen{1280, 720};
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string why;
    for (bool headerOnly : {true, false}) {
        auto picture = engine::PreparedPictures::Decode(bytes, source, screen, why, headerOnly);
        if (!picture) continue;
        if (picture->width <= 0 || picture->height <= 0 || picture->width > source.width ||
            picture->height > source.height)
            __builtin_trap();
        if (!headerOnly && picture->rgba.size() != static_cast<size_t>(picture->width) * picture->height * 4)
            __builtin_trap();
    }
    return 0;
}
