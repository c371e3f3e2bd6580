/*
 * Turns the service's reply into a MoreGamesAnswer. Parse walks the property list in a fixed order
 * (frequency, banner, interstitial, tiles 1 to 3) and returns at the first malformed entry with
 * error set, so whatever was filled before it stays in the result. ReadPicture undoes the base64
 * and hands the bytes to DecodePicture, which checks PNG chunk lengths before the engine's decoder
 * sees them. A caller has to test nothing first, then Complete() before it relies on anyTile.
 */
#include "promo/more_games_answer.h"

#include "engine/core/log.h"
#include "engine/platform/plist.h"

#include <algorithm>

namespace MoreGames {
namespace {

// "imageSmall"/"actionUrlSmall" or "imageInterstitial"/"actionUrlInterstitial".
bool ReadPicture(const engine::PlistView& root, const char* imageKey, const char* linkKey,
                 std::optional<MoreGamesAnswer::Picture>& out, std::string& error) {
    // A missing picture is a success that leaves out empty, so a link key without its picture is
    // ignored.
    if (!root.Has(imageKey)) return true;
    engine::PlistValue<std::string> text = root[imageKey].String();
    if (!text) {
        error = text.Error();
        return false;
    }
    std::optional<std::string> bytes = engine::DecodeBase64(*text);
    if (!bytes) {
        error = root[imageKey].Path() + ": not base64";
        return false;
    }
    std::optional<engine::Bitmap> image = MoreGamesAnswer::DecodePicture(*bytes, imageKey);
    if (!image) {
        error = root[imageKey].Path() + ": not a picture";
        return false;
    }
    MoreGamesAnswer::Picture p{std::move(*bytes), std::move(*image), std::nullopt};
    // No link key leaves nullopt, which ApplyAnswer treats differently from an empty link: it
    // keeps the previous link and does not cache the picture.
    if (root.Has(linkKey)) {
        engine::PlistValue<std::string> link = root[linkKey].String();
        if (!link) {
            error = link.Error();
            return false;
        }
        p.link = *link;
    }
    // Assigned only after every part was read, so a bad link never leaves a half-filled picture
    // behind.
    out = std::move(p);
    return true;
}

}  // namespace

std::optional<engine::Bitmap> MoreGamesAnswer::DecodePicture(std::string_view bytes, std::string_view context) {
    // The decoder refuses pictures over the engine's pixel budget by their header; what it
    // does not check is a chunk whose length runs past the bytes.
    static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 24 && std::equal(kPng, kPng + 8, reinterpret_cast<const unsigned char*>(bytes.data()))) {
        auto be32 = [&](size_t at) {
            const auto* b = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
            return (uint64_t{b[0]} << 24) | (uint64_t{b[1]} << 16) | (uint64_t{b[2]} << 8) | uint64_t{b[3]};
        };
        // Every chunk must lie inside the bytes: the decoder does not stop at a short read
        // and would check sums over gigabytes a chunk's length claims.
        for (size_t at = 8; at < bytes.size();) {
            // A chunk is 4 bytes of length, 4 of type, the data and 4 of checksum, hence 12
            // besides the data. The first test also keeps the subtraction in the second from
            // wrapping. At offset 8 of 40 bytes, 32 remain: a length of 20 passes, 21 is refused.
            if (bytes.size() - at < 12 || be32(at) > bytes.size() - at - 12) {
                engine::Log::Warning(context, ": a broken picture (a chunk runs past its end)");
                return std::nullopt;
            }
            const bool end = bytes.compare(at + 4, 4, "IEND") == 0;
            at += 12 + be32(at);
            // Bytes after the end chunk are not examined.
            if (end) break;
        }
    }
    return engine::DecodeImage(bytes, context);
}

double MoreGamesAnswer::DelaySeconds(int64_t frequency) {
    // 5 gives 300 seconds and 59 gives 3540, but 60 gives 60.
    return frequency <= 59 ? static_cast<double>(frequency) * 60.0 : static_cast<double>(frequency);
}

MoreGamesAnswer MoreGamesAnswer::Parse(std::string_view body) {
    MoreGamesAnswer a;
    // Error stays empty here, so Complete() is true for this answer as well.
    if (body.empty() || body == "no") {
        a.nothing = true;
        return a;
    }
    engine::PlistDocument doc = engine::PlistDocument::Parse(body);
    if (!doc.Ok()) {
        a.error = "not a property list: " + doc.Error();
        return a;
    }
    engine::PlistView root = doc.Root();
    if (!root.Is(engine::PlistKind::Dictionary)) {
        a.error = "the answer's root is not a dictionary";
        return a;
    }
    if (root.Has("ImageInterstitialFrequency")) {
        engine::PlistValue<int64_t> f = root["ImageInterstitialFrequency"].Integer();
        if (!f) {
            a.error = f.Error();
            return a;
        }
        a.frequency = *f;
    }
    if (!ReadPicture(root, "imageSmall", "actionUrlSmall", a.banner, a.error)) return a;
    if (!ReadPicture(root, "imageInterstitial", "actionUrlInterstitial", a.interstitial, a.error)) return a;
    if (root.Has("ExtraData")) {
        engine::PlistView extra = root["ExtraData"];
        if (!extra.Is(engine::PlistKind::Dictionary)) {
            a.error = extra.Path() + ": not a dictionary";
            return a;
        }
        for (int i = 1; i <= 3; ++i) {
            MoreGameAnyImage::Tile tile;
            MoreGameAnyImage::Read r = MoreGameAnyImage::ReadTile(extra, i, tile, a.error);
            // Tiles read before the malformed one stay in the list. A result that is neither
            // Malformed nor Ok just moves on to the next number.
            if (r == MoreGameAnyImage::Read::Malformed) return a;
            if (r == MoreGameAnyImage::Read::Ok) {
                a.tiles.push_back(std::move(tile));
                a.anyTile = true;
            }
        }
    }
    return a;
}

}  // namespace MoreGames
