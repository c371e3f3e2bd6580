/*
 * Fills the shared promotion state, first from the cache and then from a single request to the
 * service. Init creates the object, Start launches the routine, and the routine restores banner
 * and interstitial before it awaits Load, so a fresh answer replaces cached pictures and not the
 * reverse. ApplyAnswer writes to the statics and to MoreGameSave, and the tile links saved there
 * go back to the service in a later request's ignore list.
 */
#include "promo/more_games_controller.h"

#include "ads/ads_controller.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/platform/device_info.h"
#include "engine/platform/services.h"
#include "engine/platform/web.h"
#include "promo/internet_connection.h"
#include "promo/more_game_save.h"
#include "promo/more_games_answer.h"
#include "promo/promo_config.h"

namespace MoreGames {
namespace {
// Load checks the network again after each such pause, with no limit on the number of checks.
constexpr float kNetworkWaitSeconds = 60;

std::shared_ptr<engine::Sprite> CentredSprite(engine::Bitmap image, const char* name) {
    return engine::Sprite::FromImage(std::move(image), {0.5f, 0.5f}, 100, name);
}
}  // namespace

// "%" passes through, so text that is already escaped is not escaped twice: "a b#" becomes
// "a%20b%23", while "%26amp;" stays as it is.
std::string EncodeUnsafeUrlBytes(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, a non-ASCII byte would be negative and index hex out of range; as
        // unsigned, 0xC3 gives "%C3".
        auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == '#' || c >= 0x7F) {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

void MoreGamesController::Init() {
    engine::SceneObject* obj = engine::SceneObject::Create("MoreGamesController");
    engine::KeepAcrossLoads(obj);
    obj->AddComponent<MoreGamesController>();
}

void MoreGamesController::Start() { StartRoutine(WaitMOreGamefromMemory()); }

namespace {
void OnCachedBanner(std::optional<engine::Bitmap> image, std::string link) {
    if (image) {
        // The link goes in first because SetOurBanner raises its event at once.
        MoreGamesController::ourBanerUrl = std::move(link);
        MoreGamesController::SetOurBanner(CentredSprite(std::move(*image), MoreGameSave::keyBanner));
    } else {
        // Without a picture the cache entry is removed, and the banner and link in memory are left
        // as they are.
        MoreGameSave::Clear(MoreGameSave::keyBanner);
    }
}

void OnCachedInterstitial(std::optional<engine::Bitmap> image, std::string link) {
    if (image) {
        // No event is raised for the interstitial, so the order of picture and link does not
        // matter here.
        MoreGamesController::ourInterstitial = CentredSprite(std::move(*image), MoreGameSave::keyInterstitial);
        MoreGamesController::ourinterstitialUrl = std::move(link);
    } else {
        MoreGameSave::Clear(MoreGameSave::keyInterstitial);
    }
}
}  // namespace

engine::Routine MoreGamesController::WaitMOreGamefromMemory() {
    co_await engine::FixedStep{};
    co_await MoreGameSave::GetBannerAsync(MoreGameSave::keyBanner, &OnCachedBanner);
    co_await MoreGameSave::GetBannerAsync(MoreGameSave::keyInterstitial, &OnCachedInterstitial);
    co_await Load();
}

std::string MoreGamesController::Language(std::string_view systemLanguage) {
    // The comparisons bind tighter than "?:", so the three codes form one condition. Only an exact
    // code matches: "ru-RU" gives "eng".
    return systemLanguage == "be" || systemLanguage == "ru" || systemLanguage == "uk" ? "ru" : "eng";
}

std::string MoreGamesController::IgnoreKeys() {
    const auto& apps = MoreGameSave::MoregameImgQueue().apps;
    std::string keys = "ignoreKeys=";
    // All three keys are written even for free slots. With only slot 1 taken by "a" the text is
    // "ignoreKeys=MoreGameUrl1:a;MoreGameUrl2:;MoreGameUrl3:".
    for (int i = 1; i <= MoreGamesQueue::SaveData::MAX_COUNT_URLS; ++i) {
        if (i > 1) keys += ";";
        keys += "MoreGameUrl" + std::to_string(i) + ":";
        // The stored array may be shorter than three, since FromJson accepts any length.
        if (static_cast<size_t>(i) <= apps.size()) keys += apps[static_cast<size_t>(i - 1)].url;
    }
    return EscapeAmpersands(keys);
}

std::string MoreGamesController::RequestPathAndQuery() {
    engine::DeviceInfo& device = engine::Services::DeviceInfo();
    std::string q = "/smartBanner/?game=" + device.AppId() + "&os=android&type=multiple&lang=" +
                    Language(device.SystemLanguage()) + "&" + MoreGameSave::SavedUrls() + "&" + IgnoreKeys();
    // A stored link with a space would make every later request an invalid URL, and a "#"
    // would cut the ignore list off; nothing else is touched.
    return EncodeUnsafeUrlBytes(q);
}

engine::Routine MoreGamesController::Load() {
    if (_requested) co_return;
    // Set before the first wait, so a second call returns even while the first is still waiting
    // for the network. A failed request does not clear it; there is no retry in the same run.
    _requested = true;
    engine::Log::Info("StartLoad");
    const PromoConfig& config = PromoConfig::Current();
    const std::string base = PromoConfig::BaseUrl(config);
    if (base.empty()) {
        engine::Log::Info("More games: no service is configured; the cache and the defaults stay");
        co_return;
    }
    // Built before the wait for the network, so it reports the links and slots saved at this
    // moment.
    const std::string url = base + RequestPathAndQuery();
    engine::WebOptions options;
    options.connectTimeoutSeconds = config.connectTimeoutSeconds;
    options.totalTimeoutSeconds = config.totalTimeoutSeconds;
    // A zero or negative setting becomes 1 KB instead of turning into a huge unsigned limit. The
    // default 12288 gives 12582912 bytes.
    options.maxBodyBytes = static_cast<size_t>(std::max(1, config.maxBodyKB)) * 1024u;
    options.extraCaFile = config.caFile;

    while (!InternetConnection::ReachableFor(url)) co_await engine::RealSeconds{kNetworkWaitSeconds};

    auto request = engine::Web::Get(url, options);
    co_await engine::Web::Wait(request);
    const engine::WebResult& r = request->Result();
    if (!r.Ok()) {
        engine::Log::Error("More games: the service did not answer (", r.error, "); the cache stays");
        co_return;
    }
    ApplyAnswer(r.body);
}

// False covers both "nothing new" and a malformed answer, and both leave IsLoaded as it was. In
// the malformed case the entries read before the error have still been applied.
bool MoreGamesController::ApplyAnswer(std::string_view body) {
    MoreGamesAnswer answer = MoreGamesAnswer::Parse(body);
    if (answer.nothing) {
        engine::Log::Info("More games: nothing new");
        return false;
    }
    if (answer.frequency) {
        engine::Log::Error("interstDelay :", *answer.frequency);
        Kobbly::Ads::AdsController::setDelayBetweenInterestitial(
            static_cast<float>(MoreGamesAnswer::DelaySeconds(*answer.frequency)));
    }
    if (answer.banner) {
        // The banner's handlers read the link when they are told of the picture.
        if (answer.banner->link) ourBanerUrl = *answer.banner->link;
        SetOurBanner(CentredSprite(std::move(answer.banner->image), MoreGameSave::keyBanner));
        // Only a picture that came with a link is cached. One without is shown for this run beside
        // the link already held.
        if (answer.banner->link) MoreGameSave::SaveBanner(MoreGameSave::keyBanner, answer.banner->bytes, ourBanerUrl);
    }
    if (answer.interstitial) {
        ourInterstitial = CentredSprite(std::move(answer.interstitial->image), MoreGameSave::keyInterstitial);
        if (answer.interstitial->link) {
            ourinterstitialUrl = *answer.interstitial->link;
            MoreGameSave::SaveBanner(MoreGameSave::keyInterstitial, answer.interstitial->bytes, ourinterstitialUrl);
        }
    }
    // Runs before the completeness check, so tiles read ahead of a malformed entry are saved,
    // though no event announces them.
    for (const MoreGameAnyImage::Tile& t : answer.tiles)
        MoreGameSave::SaveMoreGameImg(t.bytes, t.nameApp, t.url, t.index);
    if (!answer.Complete()) {
        engine::Log::Error("More games: a malformed answer (", answer.error, "); the rest of it is ignored");
        return false;
    }
    // Raised after all tiles are saved, so handlers can find them in the slots. IsLoaded is set
    // only afterwards, so a handler must not rely on it.
    if (answer.anyTile) OnLoadNewMoregames.Raise();
    IsLoaded = true;
    return true;
}

void MoreGamesController::ResetForTests() {
    ourBanner.reset();
    ourBanerUrl.clear();
    ourInterstitial.reset();
    ourinterstitialUrl.clear();
    IsLoaded = false;
    Sprite.reset();
    URL.clear();
    OnLoadBanner.Clear();
    OnLoadNewMoregames.Clear();
    _requested = false;
    MoreGameSave::ResetForTests();
}

}  // namespace MoreGames
