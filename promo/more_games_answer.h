#pragma once
// The service's answer read into the steps the catalogue applies, in their order. Reading
// stops at the first malformed entry: the steps before it are kept (they are applied), the
// rest is not, and error says what was wrong. Pure: touches no state, so it can be fuzzed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/image.h"
#include "promo/more_game_any_image.h"

namespace MoreGames {

struct MoreGamesAnswer {
    struct Picture {
        std::string bytes;  // the file as received
        engine::Bitmap image;
        std::optional<std::string> link;
    };

    bool nothing = false;  // an empty body or "no"
    std::optional<int64_t> frequency;
    std::optional<Picture> banner;
    std::optional<Picture> interstitial;
    std::vector<MoreGameAnyImage::Tile> tiles;
    bool anyTile = false;  // some "MoreGameUrl" key was there (only meaningful when complete)
    std::string error;     // empty when the whole answer was read

    bool Complete() const { return error.empty(); }

    static MoreGamesAnswer Parse(std::string_view body);
    // Decodes a picture of the answer; nothing when it is not one, when its header claims more
    // than the engine's pixel budget, or when a chunk runs past the bytes.
    static std::optional<engine::Bitmap> DecodePicture(std::string_view bytes, std::string_view context);
    // The spacing in seconds: 59 or less are minutes.
    static double DelaySeconds(int64_t frequency);
};

}  // namespace MoreGames
