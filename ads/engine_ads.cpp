/*
 * Loads and shows ads while tracking each placement with a three-way state: no value is idle,
 * false is loading and true is ready. SDK callbacks enter through the component's static
 * listeners, move to the main thread and come out as events, whose handlers update the state and
 * then raise the wrapper's own events. Ini has to run first, because it creates the component,
 * subscribes the handlers and starts the SDK; requests made before the SDK reports itself
 * initialised return without loading. Banner results skip the component and are posted straight to
 * the adapter.
 */
#include "ads/engine_ads.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/platform/ad_network.h"
#include "engine/platform/services.h"

namespace Kobbly::Ads {

namespace {
engine::AdNetworks& Sdk() { return engine::Services::AdNetworks(); }

// The SDK's callback, on the main thread, once the component is still there.
template <class F>
void OnMain(engine::Ref<EngineAdsBehaviour> self, F f) {
    // The reference is resolved inside the posted task, not when the callback arrives, so a
    // component destroyed in between simply drops the result. The task copies f, which is why the
    // callers' lambdas capture their strings by value.
    PostToMain([self, f] {
        if (EngineAdsBehaviour* b = self.Get()) f(*b);
    });
}
}  // namespace

// --- the callback component ------------------------------------------------------------------

EngineAdsBehaviour* EngineAdsBehaviour::Create() {
    engine::SceneObject* obj = engine::SceneObject::Create("EngineAdsBehaviour");
    // A scene load would otherwise take this object with it, and later callbacks would find an
    // empty reference.
    engine::KeepAcrossLoads(obj);
    return obj->AddComponent<EngineAdsBehaviour>();
}

// This and the six listeners below take a reference instead of being member calls, so nothing on
// the component is touched until OnMain has resolved it on the main thread.
void EngineAdsBehaviour::OnInitializationComplete(engine::Ref<EngineAdsBehaviour> self) {
    OnMain(self, [](EngineAdsBehaviour& b) {
        engine::Log::Info("ADS! EngineAds OnInitializationComplete");
        b.OnIniRes.Raise(true);
    });
}
// Failure uses the same event as success, with false; the message reaches only the log.
void EngineAdsBehaviour::OnInitializationFailed(engine::Ref<EngineAdsBehaviour> self, const std::string& message) {
    OnMain(self, [message](EngineAdsBehaviour& b) {
        engine::Log::Info("ADS! EngineAds OnInitializationFailed: ", message);
        b.OnIniRes.Raise(false);
    });
}
void EngineAdsBehaviour::OnUnityAdsAdLoaded(engine::Ref<EngineAdsBehaviour> self, const std::string& placement) {
    OnMain(self, [placement](EngineAdsBehaviour& b) {
        engine::Log::Info("ADS! EngineAds OnAdLoaded: ", placement);
        b.OnAdsReady.Raise(placement);
    });
}
// The event carries the placement alone, so handlers cannot tell one load error from another.
void EngineAdsBehaviour::OnUnityAdsFailedToLoad(engine::Ref<EngineAdsBehaviour> self, const std::string& placement,
                                                const std::string& message) {
    OnMain(self, [placement, message](EngineAdsBehaviour& b) {
        engine::Log::Info("ADS! EngineAds OnFailedToLoad: ", placement, " ", message);
        b.OnAdsLoadFail.Raise(placement);
    });
}
void EngineAdsBehaviour::OnUnityAdsShowStart(engine::Ref<EngineAdsBehaviour> self, const std::string& placement) {
    OnMain(self, [placement](EngineAdsBehaviour& b) {
        engine::Log::Info("ADS! EngineAds OnShowStart: ", placement);
        b.OnShow.Raise(placement);
    });
}
void EngineAdsBehaviour::OnUnityAdsShowFailure(engine::Ref<EngineAdsBehaviour> self, const std::string& placement,
                                               const std::string& message) {
    OnMain(self, [placement, message](EngineAdsBehaviour& b) {
        engine::Log::Info("ADS! EngineAds OnShowFailure: ", placement, " ", message);
        b.onNotShow.Raise(placement);
    });
}
// The state travels as text because HandleClose compares it with "COMPLETED" to decide on the
// reward.
void EngineAdsBehaviour::OnUnityAdsShowComplete(engine::Ref<EngineAdsBehaviour> self, const std::string& placement,
                                                const std::string& state) {
    OnMain(self, [placement, state](EngineAdsBehaviour& b) {
        engine::Log::Info("ADS! EngineAds OnShowComplete: ", placement, " ", state);
        b.onClose.Raise(placement, state);
    });
}

// --- the adapter -----------------------------------------------------------------------------

EngineAds::EngineAds(std::string gameID, std::string bannerName, std::string interstName, std::string rewardedName)
    : _gameID(std::move(gameID)),
      _bannerName(std::move(bannerName)),
      _interstName(std::move(interstName)),
      _rewardedName(std::move(rewardedName)) {}

// The component is kept across scenes and is not destroyed here, so it can outlive the adapter.
// Every subscription made in Ini must be withdrawn, or the next event would call into a freed
// object. If Ini never ran, the reference is empty and there is nothing to remove.
EngineAds::~EngineAds() {
    if (EngineAdsBehaviour* b = _engineAdsBehaviour.Get()) {
        b->OnIniRes.RemoveAll(this);
        b->OnAdsReady.RemoveAll(this);
        b->OnAdsLoadFail.RemoveAll(this);
        b->OnShow.RemoveAll(this);
        b->onNotShow.RemoveAll(this);
        b->onClose.RemoveAll(this);
    }
}

// Compares whole optionals, so a placement missing from the map equals one stored without a value.
// For an idle placement, HasState(p, false) compares nullopt with false and gives false; it is
// true only once a load has been started.
bool EngineAds::HasState(const std::string& placement, std::optional<bool> state) const {
    auto it = _adsState.find(placement);
    const std::optional<bool> s = it != _adsState.end() ? it->second : std::nullopt;
    return s == state;
}

void EngineAds::Ini(bool) {
    engine::Log::Info("ADS! EngineAds metadata privacy.mode = app");
    // A repeated Ini starts the SDK again but must not subscribe twice, since each event would
    // then be handled twice.
    if (!_engineAdsBehaviour) {
        EngineAdsBehaviour* b = EngineAdsBehaviour::Create();
        _engineAdsBehaviour = b;
        b->OnIniRes += engine::Handler<&EngineAds::HandleIniRes>(this);
        b->OnAdsReady += engine::Handler<&EngineAds::HandleAdsReady>(this);
        b->OnAdsLoadFail += engine::Handler<&EngineAds::HandleAdsLoadFail>(this);
        b->OnShow += engine::Handler<&EngineAds::HandleShow>(this);
        b->onNotShow += engine::Handler<&EngineAds::HandleNotShow>(this);
        b->onClose += engine::Handler<&EngineAds::HandleClose>(this);
        _adsState[_bannerName] = std::nullopt;
        _adsState[_interstName] = std::nullopt;
        _adsState[_rewardedName] = std::nullopt;
    }
    // The callback holds the component's reference and not this, so it may arrive after the
    // adapter is gone.
    engine::Ref<EngineAdsBehaviour> self = _engineAdsBehaviour;
    Sdk().Initialize(kNetwork, [self](bool ok, const std::string& message) {
        if (ok) EngineAdsBehaviour::OnInitializationComplete(self);
        else EngineAdsBehaviour::OnInitializationFailed(self, message);
    });
}

bool EngineAds::IsIni() const { return Sdk().IsInitialized(kNetwork); }

// The state map cannot answer this, because RequestBanner leaves the banner's entry at false even
// after a successful load. The SDK is asked instead, and the position makes no difference.
bool EngineAds::IsBannerExist(BannerPos) const { return Sdk().IsLoaded(kNetwork, engine::AdFormat::Banner, _bannerName); }

void EngineAds::NeedInterst(bool v) {
    // Stored before the request, which reads the switch and would otherwise return at once.
    // Switching it off blocks later requests but does not cancel a load already running.
    _NeedInterst = v;
    if (v) RequestInterst();
}
void EngineAds::NeedReward(bool v) {
    _NeedRewarded = v;
    if (v) RequestRewarded();
}
bool EngineAds::GetNeedBanner(BannerPos pos) const {
    auto it = _NeedBanner.find(pos);
    return it != _NeedBanner.end() && it->second;
}
// Each position has its own switch: setting top to true leaves bottom unneeded.
void EngineAds::SetNeedBanner(BannerPos pos, bool val) {
    _NeedBanner[pos] = val;
    if (val) RequestBanner(pos);
}

void EngineAds::LoadPlacement(const std::string& placement) {
    // Marked as loading before the SDK is called, so a second request for the same placement stops
    // at the waiting check.
    _adsState[placement] = false;
    engine::Ref<EngineAdsBehaviour> self = _engineAdsBehaviour;
    // Any name other than the rewarded one is loaded as an interstitial, so banners must not come
    // through here.
    Sdk().Load(kNetwork, placement == _rewardedName ? engine::AdFormat::Rewarded : engine::AdFormat::Interstitial, placement,
               [self, placement](bool ok, const std::string& error) {
                   if (ok) EngineAdsBehaviour::OnUnityAdsAdLoaded(self, placement);
                   else EngineAdsBehaviour::OnUnityAdsFailedToLoad(self, placement, error);
               });
}

void EngineAds::RequestInterst() {
    // A load starts only when the SDK is ready, the ad is wanted, none is held and none is on its
    // way. A request refused for lack of initialisation is made again by HandleIniRes.
    if (!IsIni() || !_NeedInterst || IsInterstExist() || IsWaitInterst()) return;
    LoadPlacement(_interstName);
}

void EngineAds::RequestRewarded() {
    if (!IsIni() || !_NeedRewarded || IsRewardedExist() || IsWaitRewarded()) return;
    LoadPlacement(_rewardedName);
}

void EngineAds::RequestBanner(BannerPos pos) {
    if (!IsIni() || IsBannerExist(pos) || HasState(_bannerName, false) || !GetNeedBanner(pos)) return;
    // Stays "loading" for good: the SDK keeps its banner, so it is asked for once per process.
    _adsState[_bannerName] = false;
    // The callback captures this directly, so the posted task is tied to the adapter's life token
    // and does not run on a destroyed adapter.
    Sdk().Load(kNetwork, engine::AdFormat::Banner, _bannerName, [life = Life(), this, pos](bool ok, const std::string& error) {
        PostToMain(Guarded(life, [this, pos, ok, error] {
            if (ok) {
                OnLoadedBanner.Raise(this, pos);
            } else {
                engine::Log::Info("ADS! EngineAds banner did not load: ", error);
                OnFailLoadedBanner.Raise(this, pos);
            }
        }));
    });
}

bool EngineAds::ShowBanner(BannerPos pos) {
    if (!IsIni() || !IsBannerExist(pos)) return false;
    // The last argument is true for top only, so all is treated like bottom here.
    Sdk().SetBannerVisible(kNetwork, true, pos == BannerPos::top);
    _bannerShow = true;
    return true;
}

void EngineAds::HideBanner() {
    Sdk().SetBannerVisible(kNetwork, false, true);
    _bannerShow = false;
}

// Returns as soon as the SDK accepts or refuses the show; true does not mean the ad was watched.
// The outcome comes later through HandleShow, HandleNotShow or HandleClose, and the placement
// stays ready until one of the last two clears it.
bool EngineAds::ShowPlacement(const std::string& placement) {
    if (!IsIni() || !HasState(placement, true)) return false;
    BeforeShowInterst.Raise(this);
    engine::Ref<EngineAdsBehaviour> self = _engineAdsBehaviour;
    engine::AdShowListener l;
    l.opened = [self, placement] { EngineAdsBehaviour::OnUnityAdsShowStart(self, placement); };
    l.failed = [self, placement](const std::string& m) { EngineAdsBehaviour::OnUnityAdsShowFailure(self, placement, m); };
    l.closed = [self, placement](bool completed) {
        EngineAdsBehaviour::OnUnityAdsShowComplete(self, placement, completed ? "COMPLETED" : "SKIPPED");
    };
    const engine::AdFormat f = placement == _rewardedName ? engine::AdFormat::Rewarded : engine::AdFormat::Interstitial;
    if (!Sdk().Show(kNetwork, f, placement, std::move(l))) {
        // A refused show puts the placement back to idle, so that the next request can load a
        // fresh ad instead of finding one still marked ready.
        _adsState[placement] = std::nullopt;
        return false;
    }
    return true;
}

bool EngineAds::ShowInterst() { return ShowPlacement(_interstName); }
bool EngineAds::ShowReward() { return ShowPlacement(_rewardedName); }

void EngineAds::HandleIniRes(bool ok) {
    // Raised before the requests, so listeners can still set the need switches that those requests
    // read.
    OnIni.Raise(this, ok);
    if (!_interstName.empty()) RequestInterst();
    if (!_rewardedName.empty()) RequestRewarded();
}

void EngineAds::HandleAdsReady(std::string p) {
    // Written before the event, so a listener that shows the ad straight away finds it ready.
    _adsState[p] = true;
    if (p == _bannerName) OnLoadedBanner.Raise(this, BannerPos::top);
    else if (p == _interstName) OnLoadedInterst.Raise(this);
    else if (p == _rewardedName) OnRewardedLoaded.Raise(this);
}

void EngineAds::HandleAdsLoadFail(std::string p) {
    // Back to idle and not to false, which would read as still loading and block every later
    // request.
    _adsState[p] = std::nullopt;
    if (p == _bannerName) OnFailLoadedBanner.Raise(this, BannerPos::top);
    else if (p == _interstName) OnInterstFailLoaded.Raise(this);
    else if (p == _rewardedName) OnFailLoadedRewarded.Raise(this);
}

void EngineAds::HandleShow(std::string p) {
    if (p == _interstName) OnInterstShow.Raise(this);
    else if (p == _rewardedName) OnRewardShow.Raise(this);
}

void EngineAds::HandleNotShow(std::string p) {
    _adsState[p] = std::nullopt;
    // Anything but the rewarded placement is reported as an interstitial.
    if (p == _rewardedName) OnFailShowReward.Raise(this);
    else OnInterstFailShow.Raise(this);
}

void EngineAds::HandleClose(std::string p, std::string state) {
    // A shown ad is spent, so the placement becomes idle; the next load needs a new request.
    _adsState[p] = std::nullopt;
    if (p == _rewardedName) {
        // With "COMPLETED" listeners get OnRewarded and then OnRewardClose; with "SKIPPED" they
        // get only the close. The reward therefore arrives before the close.
        if (state == "COMPLETED") OnRewarded.Raise(this);
        OnRewardClose.Raise(this);
    } else {
        OnInterstClose.Raise(this);
    }
}

}  // namespace Kobbly::Ads
