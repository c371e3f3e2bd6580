#include "promo/more_game_any_image.h"

#include "engine/core/log.h"
#include "engine/platform/image.h"
#include "engine/platform/plist.h"
#include "promo/more_games_answer.h"

namespace MoreGames {

MoreGameAnyImage::Read MoreGameAnyImage::ReadTile(const engine::PlistView& dict, int index, Tile& out,
                                                  std::string& error) {
    const std::string n = std::to_string(index);
    if (!dict.Has("MoreGameUrl" + n)) return Read::Absent;
    engine::PlistValue<std::string> url = dict["MoreGameUrl" + n].String();
    if (!url) {
        error = url.Error();
        return Read::Malformed;
    }
    engine::PlistValue<std::string> img = dict["MoreGameImg" + n].String();
    if (!img) {
        error = img.Error();
        return Read::Malformed;
    }
    out = Tile{index, {}, {}, {}};
    if (img->empty()) return Read::Ok;  // frees the slot: empty link and name
    std::optional<std::string> bytes = engine::DecodeBase64(*img);
    if (!bytes || bytes->empty()) {
        error = dict["MoreGameImg" + n].Path() + ": not base64";
        return Read::Malformed;
    }
    // Stored as received, but only once it is known to be a picture: a slot must not be
    // taken by a file the block cannot show.
    if (!MoreGamesAnswer::DecodePicture(*bytes, "more-games tile " + n)) {
        error = dict["MoreGameImg" + n].Path() + ": not a picture";
        return Read::Malformed;
    }
    out.bytes = std::move(*bytes);
    out.url = *url;
    if (dict.Has("MoreGameImgText" + n)) {
        engine::PlistValue<std::string> name = dict["MoreGameImgText" + n].String();
        if (!name) {
            error = name.Error();
            return Read::Malformed;
        }
        out.nameApp = *name;
    }
    return Read::Ok;
}

}  // namespace MoreGames
