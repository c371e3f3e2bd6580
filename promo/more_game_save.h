#pragma once
// The cross-promotion cache: the banner, the interstitial and the tiles as files in the data
// folder, their links in the preferences store, and the tile queue.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/routine.h"
#include "engine/platform/image.h"
#include "promo/more_games_queue.h"

namespace engine {
class Texture;
}

namespace MoreGames {

class MoreGameSave {
public:
    static constexpr const char* keyBanner = "mg_topBanner";
    static constexpr const char* keyInterstitial = "mg_interstitial";
    static constexpr const char* keyMoreGame = "mg_moreGame";

    // A plain function: routines are awaited with their arguments made in the co_await
    // expression, where g++ 12 may destroy non-trivial temporaries twice.
    using BannerCallback = void (*)(std::optional<engine::Bitmap> image, std::string link);
    using BannersCallback = std::function<void(std::vector<std::shared_ptr<engine::Texture>> images,
                                               std::vector<MoreGamesQueue::Data> entries)>;

    // The queue, loaded from the preferences store on first use.
    static MoreGamesQueue::SaveData& MoregameImgQueue();
    // Forgets the loaded queue, so that the next use reads the store again (a restart, in tests).
    static void ResetForTests();

    static bool SaveBanner(const std::string& key, std::string_view bytes, const std::string& url);
    // Reads the cached picture of key through a local file request; a picture of exactly 8 x 8
    // pixels, or one that does not decode, counts as none.
    static engine::Routine GetBannerAsync(const char* key, BannerCallback callback);
    static void Clear(const std::string& key);

    static void SaveMoreGameImg(const std::string& bytes, const std::string& nameApp, const std::string& url, int index);
    static void GetMoreBanners(bool getFirstOnly, const BannersCallback& callback);
    static void RemoveMoreBanners(int index);

    // "smallBanner=...&Interstitial=...&image='...'" with every "&" of the stored values as
    // "%26amp;".
    static std::string SavedUrls();

    // "mg_moreGame" + (indexImg - 1, or nothing for -1) + "_" + the link's hash.
    static std::string GetMoreGameImgPath(const std::string& url, int indexImg);
    // The 32-bit hash of a text over its UTF-16 code units (files named by it outlive the
    // process, so it never changes).
    static int32_t UrlHash(std::string_view utf8);
    // A file of the data folder.
    static std::filesystem::path FilePath(const std::string& name);

private:
    static inline std::unique_ptr<MoreGamesQueue> _MoreGameImgQueue;
};

// Every "&" as "%26amp;", the way the service expects stored links.
std::string EscapeAmpersands(std::string_view text);

}  // namespace MoreGames
