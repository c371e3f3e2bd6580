#pragma once
// The cross-promotion catalogue's in-memory state: what the house ads and the more-games
// pieces show. The fetcher fills it once per run (and from the cache at start-up); the
// house banner and interstitial read it. All state is static and lives on the main thread.
//
// This header holds only the state and its events, so that readers (the house ads) need no
// link dependency on the fetcher.

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/render/texture.h"

namespace MoreGames {

class MoreGamesController : public engine::Component {
public:
    // The small house banner; set it through SetOurBanner, which raises OnLoadBanner.
    static inline std::shared_ptr<engine::Sprite> ourBanner;
    static inline std::string ourBanerUrl;
    // The full-screen house interstitial (pivot at the centre, 100 pixels per unit).
    static inline std::shared_ptr<engine::Sprite> ourInterstitial;
    static inline std::string ourinterstitialUrl;
    static inline bool IsLoaded = false;
    // Offered to the more-games button; nothing sets them yet.
    static inline std::shared_ptr<engine::Sprite> Sprite;
    static inline std::string URL;

    // Raised every time ourBanner is set; handlers read picture and link from the statics.
    static inline engine::Event<std::shared_ptr<engine::Sprite>> OnLoadBanner;
    // Raised when an answer carried at least one tile.
    static inline engine::Event<> OnLoadNewMoregames;

    static void SetOurBanner(std::shared_ptr<engine::Sprite> banner) {
        ourBanner = std::move(banner);
        OnLoadBanner.Raise(ourBanner);
    }

    const char* TypeName() const override { return "MoreGamesController"; }
};

}  // namespace MoreGames
