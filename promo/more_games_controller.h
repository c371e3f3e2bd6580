#pragma once
// The cross-promotion catalogue's in-memory state: what the house ads and the more-games
// pieces show. The fetcher fills it once per run (and from the cache at start-up); the
// house banner and interstitial read it. All state is static and lives on the main thread.
//
// The state and its events are defined here, so that readers (the house ads) need no link
// dependency on the fetcher; the fetcher's behaviour lives in more_games_controller.cpp.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/routine.h"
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

    // The start-up hook after the first scene: a scene object of its own that survives scene
    // changes, with this component on it.
    static void Init();
    void Start() override;

    // The cached banner and interstitial restored (or their stale cache cleared), then Load.
    engine::Routine WaitMOreGamefromMemory();
    // One request per process: waits for the network, asks once, applies the answer.
    engine::Routine Load();

    // "ru" for Belarusian, Russian and Ukrainian, "eng" for every other language.
    static std::string Language(std::string_view systemLanguage);
    // "ignoreKeys=MoreGameUrl1:...;MoreGameUrl2:...;MoreGameUrl3:..." with "&" as "%26amp;".
    static std::string IgnoreKeys();
    // The path and query appended to the service's address.
    static std::string RequestPathAndQuery();
    // Applies an answer body in order; true when the whole answer was applied (IsLoaded).
    static bool ApplyAnswer(std::string_view body);
    // Back to the state of a fresh process (tests).
    static void ResetForTests();

private:
    static inline bool _requested = false;
};

// Percent-encodes what cannot stand in a URL (space, "#", control and non-ASCII bytes) and
// leaves everything else as it is.
std::string EncodeUnsafeUrlBytes(std::string_view text);

}  // namespace MoreGames
