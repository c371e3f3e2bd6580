// libFuzzer target: the promotion service's answer (property list, base64, pictures, tiles)
// as the catalogue reads it. Reading must never crash, hang or read out of bounds, whatever
// the body; and whatever it accepts must be usable as it says.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/log.h"
#include "promo/more_games_answer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    MoreGames::MoreGamesAnswer a = MoreGames::MoreGamesAnswer::Parse(body);
    for (const auto* p : {&a.banner, &a.interstitial})
        if (*p && ((*p)->image.Empty() || (*p)->image.rgba.size() != size_t((*p)->image.width) * (*p)->image.height * 4))
            std::abort();
    for (const auto& t : a.tiles)
        if (t.index < 1 || t.index > 3 || (t.bytes.empty() && !t.url.empty())) std::abort();
    if (a.nothing && (a.frequency || a.banner || !a.tiles.empty())) std::abort();
    return 0;
}
