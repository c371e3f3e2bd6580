/*
 * Loads and shows AdMob ads, bringing each SDK result back to the main thread under the adapter's
 * life token before any field changes. Ini hands the SDK start and the first banner and
 * interstitial requests to the start-up sequencer, and the step handlers report a step as finished
 * on the first result, good or bad. Failed loads go to RepeatRequest under the keys "Interst",
 * "Reward" and "Banner", which call the request methods again later. A single banner view serves
 * every position, so its state and its need switch are stored under BannerPos::all.
 */
#include "ads/google_ads.h"

#include "engine/core/log.h"
#include "engine/platform/ad_network.h"
#include "engine/platform/services.h"
#include "startup/order_action_controller.h"

namespace Kobbly::Ads {

using Kobbly::OrderAction::NameOrder;
using Kobbly::OrderAction::OrderActionController;

namespace {
engine::AdNetworks& Sdk() { return engine::Services::AdNetworks(); }
}  // namespace

GoogleAds::GoogleAds(std::string bannerID, std::string interstID, std::string rewardedID)
    : _bannerID(std::move(bannerID)), _interstID(std::move(interstID)), _rewardedID(std::move(rewardedID)) {}

GoogleAds::~GoogleAds() = default;

void GoogleAds::Ini(bool PAAgree) {
    // Every request is child-directed and under the age of consent: the players are small children.
    engine::Log::Info("ADS! AdMob request configuration: child-directed, under age of consent");
    _PAAgree = PAAgree;

    // The step captures this without a life token, so the adapter must still exist when the
    // sequencer runs it.
    OrderActionController::AddToOrderOnIni(NameOrder::IniAdmob, [this] {
        Sdk().Initialize(kNetwork, [](bool, const std::string&) {
            // The step is finished whatever the SDK's result, so a failed initialisation does not
            // hold up the steps behind it.
            PostToMain([] { OrderActionController::FinishStep(NameOrder::IniAdmob); });
        });
        // Not waiting for the SDK: requests made from here on are queued by it.
        _isIni = true;
        // Raised after the flag is set, so that listeners which request ads at once get past the
        // _isIni checks.
        OnIni.Raise(this, true);
    });
    // Repeat() gives null until this line has run, which is why the methods that may be called
    // earlier test it first.
    _repeatReq = RepeatRequest::Instance();
    // An empty ID means the format is not used: it gets neither a repeat key nor a start-up step.
    if (!_interstID.empty()) {
        Repeat()->Add("Interst", 60, 1.2f);
        OrderActionController::AddToOrderOnIni(NameOrder::reqAdmobInt, [this] { RequestInterst(); });
    }
    if (!_rewardedID.empty()) Repeat()->Add("Reward", 60, 1.2f);
    if (!_bannerID.empty()) {
        Repeat()->Add("Banner", 20, 1.2f);
        OrderActionController::AddToOrderOnIni(NameOrder::reqAdmobBan, [this] { RequestBanner(BannerPos::top); });
    }
    // After the controller's handlers, so that it hears each result first.
    OnLoadedBanner += engine::Handler<&GoogleAds::StepBanner>(this);
    // Success and failure share one handler, because either outcome ends the start-up step.
    OnFailLoadedBanner += engine::Handler<&GoogleAds::StepBanner>(this);
    OnLoadedInterst += engine::Handler<&GoogleAds::StepInterst>(this);
    OnInterstFailLoaded += engine::Handler<&GoogleAds::StepInterst>(this);
    OnRewardedLoaded += engine::Handler<&GoogleAds::StepReward>(this);
    OnFailLoadedRewarded += engine::Handler<&GoogleAds::StepReward>(this);
}

// Works once: it leaves both events before finishing the step, so that later banner loads do not
// finish it again.
void GoogleAds::StepBanner(IAdsWrapper*, BannerPos) {
    OnLoadedBanner -= engine::Handler<&GoogleAds::StepBanner>(this);
    OnFailLoadedBanner -= engine::Handler<&GoogleAds::StepBanner>(this);
    OrderActionController::FinishStep(NameOrder::reqAdmobBan);
}
// The same one-time pattern, for the interstitial's pair of events.
void GoogleAds::StepInterst(IAdsWrapper*) {
    OnLoadedInterst -= engine::Handler<&GoogleAds::StepInterst>(this);
    OnInterstFailLoaded -= engine::Handler<&GoogleAds::StepInterst>(this);
    OrderActionController::FinishStep(NameOrder::reqAdmobInt);
}
void GoogleAds::StepReward(IAdsWrapper*) {
    OnRewardedLoaded -= engine::Handler<&GoogleAds::StepReward>(this);
    OnFailLoadedRewarded -= engine::Handler<&GoogleAds::StepReward>(this);
    OrderActionController::FinishStep(NameOrder::reqAdmobReward);
}

// --- need switches -----------------------------------------------------------------------------

void GoogleAds::NeedInterst(bool v) {
    _NeedInterst = v;
    // A running repeat will make the request itself, so a new one is started only when none is
    // active. Before Ini there is no repeater; the request is then tried and returns at its _isIni
    // check.
    if (v && !(Repeat() && Repeat()->IsWork("Interst"))) RequestInterst();
}

void GoogleAds::NeedReward(bool v) {
    _NeedRewarded = v;
    if (v && !(Repeat() && Repeat()->IsWork("Reward"))) RequestRewarded();
}

void GoogleAds::SetNeedBanner(BannerPos pos, bool v) {
    // The position is dropped: after SetNeedBanner(top, true), GetNeedBanner(bottom) is true as
    // well.
    _NeedBanner[BannerPos::all] = v;
    if (v && !(Repeat() && Repeat()->IsWork("Banner"))) RequestBanner(pos);
}

bool GoogleAds::GetNeedBanner(BannerPos) const {
    auto it = _NeedBanner.find(BannerPos::all);
    return it != _NeedBanner.end() && it->second;
}

// --- state -------------------------------------------------------------------------------------

bool GoogleAds::IsBannerExist(BannerPos) const {
    auto it = _banners.find(BannerPos::all);
    // An optional without a value does not equal true, so a first load still under way does not
    // count as an existing banner.
    return it != _banners.end() && it->second.isLoaded == true;
}
bool GoogleAds::IsWaitBanner(BannerPos) const {
    auto it = _banners.find(BannerPos::all);
    // True only during the first load. Later loads leave the previous result in place, so they do
    // not show up as waiting.
    return it != _banners.end() && !it->second.isLoaded.has_value();
}
bool GoogleAds::IsInterstExist() const {
    // Both must agree: the flag drops the moment a show begins, and the SDK's answer covers an ad
    // it no longer holds.
    return _interst && Sdk().IsLoaded(kNetwork, engine::AdFormat::Interstitial, _interstID);
}
bool GoogleAds::IsRewardedExist() const {
    return _rewarderdAd && Sdk().IsLoaded(kNetwork, engine::AdFormat::Rewarded, _rewardedID);
}
// Also true while a repeat is active between two loads, unlike IsWaitInterst, which covers only a
// running load.
bool GoogleAds::IsWaitRewarded() const { return _rewardWait || (Repeat() && Repeat()->IsWork("Reward")); }

// --- interstitials -----------------------------------------------------------------------------

void GoogleAds::RequestInterst() {
    if (!_NeedInterst || !_isIni) return;
    if (IsInterstExist() || _interstWait) return;
    // Set before the SDK call, so that a second request made before the result arrives does not
    // start another load.
    _interstWait = true;
    Sdk().Load(kNetwork, engine::AdFormat::Interstitial, _interstID, [life = Life(), this](bool ok, const std::string& error) {
        PostToMain(Guarded(life, [this, ok, error] { OnInterstLoadResult(ok, error); }));
    });
}

void GoogleAds::OnInterstLoadResult(bool ok, const std::string& error) {
    // Cleared before anything else, because a request made by a listener or by the repeater would
    // otherwise be turned away as still waiting.
    _interstWait = false;
    if (!ok) {
        engine::Log::Info("ADS! AdMob interstitial did not load: ", error);
        if (Repeat()) Repeat()->Repeat("Interst", true, [this] { RequestInterst(); });
        OnInterstFailLoaded.Raise(this);
        return;
    }
    // Set before the event, so a listener can show the ad from its handler.
    _interst = true;
    if (Repeat()) Repeat()->Stop("Interst");
    OnLoadedInterst.Raise(this);
}

bool GoogleAds::ShowInterst() {
    if (!_isIni || !IsInterstExist()) return false;
    // Raised while the ad is still held and before the SDK takes over, which gives listeners their
    // last chance to prepare.
    BeforeShowInterst.Raise(this);
    engine::AdShowListener l;
    auto life = Life();
    l.opened = [life, this] { PostToMain(Guarded(life, [this] { OnInterstShow.Raise(this); })); };
    l.failed = [life, this](const std::string&) { PostToMain(Guarded(life, [this] { OnInterstFailShow.Raise(this); })); };
    l.closed = [life, this](bool) {
        PostToMain(Guarded(life, [this] {
            OnInterstClose.Raise(this);
            // Loads the next ad after the close event, so a listener that switches NeedInterst off
            // in its handler prevents this request.
            RequestInterst();
        }));
    };
    // Given up before the call, so the ad counts as used even if the SDK refuses it; a later
    // request can then load a new one.
    _interst = false;
    return Sdk().Show(kNetwork, engine::AdFormat::Interstitial, _interstID, std::move(l));
}

// --- rewarded ads ------------------------------------------------------------------------------

void GoogleAds::RequestRewarded() {
    if (!_isIni) return;
    if (IsRewardedExist() || IsWaitRewarded()) return;
    _rewardWait = true;
    Sdk().Load(kNetwork, engine::AdFormat::Rewarded, _rewardedID, [life = Life(), this](bool ok, const std::string& error) {
        PostToMain(Guarded(life, [this, ok, error] { OnRewardLoadResult(ok, error); }));
    });
}

void GoogleAds::OnRewardLoadResult(bool ok, const std::string& error) {
    _rewardWait = false;
    if (!ok) {
        engine::Log::Info("ADS! AdMob rewarded ad did not load: ", error);
        // The repeat is arranged before listeners hear of the failure, so they already see the
        // rewarded ad as waiting.
        if (Repeat()) Repeat()->Repeat("Reward", true, [this] { RequestRewarded(); });
        OnFailLoadedRewarded.Raise(this);
        return;
    }
    _rewarderdAd = true;
    if (Repeat()) Repeat()->Stop("Reward");
    OnRewardedLoaded.Raise(this);
}

bool GoogleAds::ShowReward() {
    if (!_isIni || !IsRewardedExist()) return false;
    BeforeShowReward.Raise(this);
    engine::AdShowListener l;
    auto life = Life();
    l.opened = [life, this] { PostToMain(Guarded(life, [this] { OnRewardShow.Raise(this); })); };
    l.failed = [life, this](const std::string&) {
        PostToMain(Guarded(life, [this] {
            // The held ad was given up when the show began, so a failed show arranges for another
            // load.
            if (Repeat()) Repeat()->Repeat("Reward", true, [this] { RequestRewarded(); });
            OnFailShowReward.Raise(this);
        }));
    };
    // The reward depends on this callback alone; the flag passed to closed is ignored, so closing
    // the ad never grants anything by itself.
    l.rewarded = [life, this] { PostToMain(Guarded(life, [this] { OnRewarded.Raise(this); })); };
    l.closed = [life, this](bool) {
        PostToMain(Guarded(life, [this] {
            OnRewardClose.Raise(this);
            RequestRewarded();
        }));
    };
    _rewarderdAd = false;
    return Sdk().Show(kNetwork, engine::AdFormat::Rewarded, _rewardedID, std::move(l));
}

// --- banners -----------------------------------------------------------------------------------

void GoogleAds::RequestBanner(BannerPos pos) {
    (void)pos;  // one banner view, whatever position is asked for
    if (!_isIni) return;
    auto it = _banners.find(BannerPos::all);
    // An entry without a value means the first load is still running. Once there is a result, good
    // or bad, another request goes through and loads again.
    if (it != _banners.end() && !it->second.isLoaded.has_value()) return;
    if (!GetNeedBanner(BannerPos::all)) return;
    auto done = [life = Life(), this](bool ok, const std::string&) {
        PostToMain(Guarded(life, [this, ok] { OnBannerLoadResult(ok); }));
    };
    // The entry is created only for the first load. On later ones isLoaded keeps the old result
    // until the new one arrives, so a loaded banner stays available meanwhile.
    if (it == _banners.end()) {
        _banners[BannerPos::all] = BannerViewGroup{};
        _bannerShow = false;
    }
    Sdk().Load(kNetwork, engine::AdFormat::Banner, _bannerID, done);
    // Loading does not put the banner on screen; that is left to ShowBanner.
    Sdk().SetBannerVisible(kNetwork, false, true);
}

void GoogleAds::OnBannerLoadResult(bool ok) {
    BannerViewGroup& g = _banners[BannerPos::all];
    const bool first = !g.isLoaded.has_value() && !_loadedOnce;
    if (ok) {
        if (first && Repeat()) Repeat()->Stop("Banner");
        // Static and never reset here, so it outlasts both a later failed load and this adapter.
        _loadedOnce = true;
        g.isLoaded = true;
        OnLoadedBanner.Raise(this, BannerPos::all);
    } else {
        if (first && Repeat()) Repeat()->Repeat("Banner", true, [this] { RequestBanner(BannerPos::all); });
        g.isLoaded = false;
        OnFailLoadedBanner.Raise(this, BannerPos::all);
    }
}

bool GoogleAds::ShowBanner(BannerPos pos) {
    if (!_isIni) return false;
    auto it = _banners.find(BannerPos::all);
    // Without a banner entry the call only starts a request and returns false. Nothing shows the
    // banner when the load ends, so the caller has to try again after OnLoadedBanner.
    if (it == _banners.end()) {
        RequestBanner(pos);
        return false;
    }
    // If one load succeeds and the next fails, isLoaded is false but _loadedOnce is still true, so
    // the banner can be shown all the same.
    if (it->second.isLoaded == true || _loadedOnce) {
        // Only bottom passes false, so all is treated like top.
        Sdk().SetBannerVisible(kNetwork, true, pos != BannerPos::bottom);
        _bannerShow = true;
        return true;
    }
    return false;
}

void GoogleAds::HideBanner() {
    // Changes visibility only: the entry and its load result stay, so the banner can be shown
    // again without a new request.
    Sdk().SetBannerVisible(kNetwork, false, true);
    _bannerShow = false;
}

}  // namespace Kobbly::Ads
