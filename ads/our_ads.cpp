/*
 * Turns the adapter's show and hide calls into main-thread work and reports house interstitials
 * through the adapter's own events. The calls return at once; the posted work runs later and is
 * dropped if the adapter is gone by then. Opening and closing come back through the static events
 * of InterstitialBannerController.
 */
#include "ads/our_ads.h"

#include "ads/banner_controller.h"
#include "ads/interstitial_banner_controller.h"
#include "engine/core/log.h"
#include "engine/data/template.h"
#include "promo/more_games_controller.h"

namespace Kobbly::Ads {

OurAds::OurAds(std::shared_ptr<engine::Template> interstitialPrefab) : _interstPref(std::move(interstitialPrefab)) {
    InterstitialBannerController::OnOpen += engine::Handler<&OurAds::OnHouseOpen>(this);
    InterstitialBannerController::OnClose += engine::Handler<&OurAds::OnHouseClose>(this);
}

OurAds::~OurAds() {
    // The events are static and outlive this adapter, so a handler left behind would be called on
    // a destroyed object.
    InterstitialBannerController::OnOpen -= engine::Handler<&OurAds::OnHouseOpen>(this);
    InterstitialBannerController::OnClose -= engine::Handler<&OurAds::OnHouseClose>(this);
}

void OurAds::OnHouseOpen() { OnInterstShow.Raise(this); }
void OurAds::OnHouseClose() { OnInterstClose.Raise(this); }

void OurAds::SetShow(bool v) {
    // The wish is remembered even in a scene without a BannerController, and IsBannerShow answers
    // from it.
    _isShow = v;
    if (BannerController* b = BannerController::instance.Get()) b->show(v);
}

bool OurAds::ShowBanner(BannerPos) {
    PostToMain(Guarded(Life(), [this] { SetShow(true); }));
    return true;
}

void OurAds::HideBanner() {
    PostToMain(Guarded(Life(), [this] { SetShow(false); }));
}

bool OurAds::ShowInterst() {
    PostToMain(Guarded(Life(), [this] { ShowHouseInterstitial(); }));
    // True means the work was posted; the template is looked at later, in ShowHouseInterstitial.
    return true;
}

void OurAds::ShowHouseInterstitial() {
    BeforeShowInterst.Raise(this);
    if (!_interstPref) {
        engine::Log::Error("ADS! The house interstitial has no template; nothing is shown");
        return;
    }
    auto* inter = engine::Instantiate<InterstitialBannerController>(_interstPref);
    if (!inter) {
        engine::Log::Error("ADS! The house interstitial template has no InterstitialBannerController");
        return;
    }
    using MoreGames::MoreGamesController;
    // Picture and link are taken as a pair: if either is missing, the template's defaults serve
    // for both.
    if (MoreGamesController::ourInterstitial && !MoreGamesController::ourinterstitialUrl.empty())
        inter->ini(MoreGamesController::ourInterstitial, MoreGamesController::ourinterstitialUrl);
    else
        inter->ini();
}

}  // namespace Kobbly::Ads
