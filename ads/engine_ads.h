/*
 * Declares one working adapter and two inert ones behind the same wrapper interface, so that
 * callers can treat them alike. EngineAds listens to its component's events and answers most of
 * its queries from a map of placement states. SilentAds gives the "no ad" answers once, and
 * AppodealAds and HMSAds add to it only their identity, their status flags and what Ini and IsIni
 * do.
 */
#pragma once
// The adapter of the game engine vendor's ad network ("EngineAds" in the platform's
// ad-network service), with the component that receives its SDK's callbacks. No retries and
// no start-up steps: its first requests follow the SDK's initialisation.

#include <map>
#include <optional>
#include <string>

#include "ads/i_ads_wrapper.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace Kobbly::Ads {

// Receives the SDK's callbacks (on the SDK's thread), hands them to the main thread and
// forwards them there through its six events. One for the process, kept across scenes.
class EngineAdsBehaviour : public engine::Component {
public:
    // True when the SDK started, false when it failed. Like the other events here, it is raised
    // inside a main-thread task, so handlers can change adapter state without locks.
    engine::Event<bool> OnIniRes;
    // The argument of this and the next three events is the placement name, the same string that
    // keys EngineAds::_adsState.
    engine::Event<std::string> OnAdsReady;
    engine::Event<std::string> OnAdsLoadFail;
    engine::Event<std::string> OnShow;
    engine::Event<std::string> onNotShow;
    // Carries the placement and then how the show ended; EngineAds sends "COMPLETED" or "SKIPPED".
    engine::Event<std::string, std::string> onClose;

    const char* TypeName() const override { return "EngineAdsBehaviour"; }
    // Makes a new scene object on each call and does not look for an existing one. Keeping to a
    // single component is the caller's duty, which EngineAds::Ini meets by checking its reference
    // first.
    static EngineAdsBehaviour* Create();

    // The SDK's listeners; any thread.
    static void OnInitializationComplete(engine::Ref<EngineAdsBehaviour> self);
    static void OnInitializationFailed(engine::Ref<EngineAdsBehaviour> self, const std::string& message);
    static void OnUnityAdsAdLoaded(engine::Ref<EngineAdsBehaviour> self, const std::string& placement);
    static void OnUnityAdsFailedToLoad(engine::Ref<EngineAdsBehaviour> self, const std::string& placement,
                                       const std::string& message);
    static void OnUnityAdsShowStart(engine::Ref<EngineAdsBehaviour> self, const std::string& placement);
    static void OnUnityAdsShowFailure(engine::Ref<EngineAdsBehaviour> self, const std::string& placement,
                                      const std::string& message);
    static void OnUnityAdsShowComplete(engine::Ref<EngineAdsBehaviour> self, const std::string& placement,
                                       const std::string& state);
};

// Its event handlers are bound to this object's address, so the destructor has to unsubscribe them
// from the longer-lived component.
class EngineAds final : public IAdsWrapper {
public:
    static constexpr Ads ADS_TYPE = Ads::EngineAds;
    // Passed with every SDK call to pick this network out of the shared ad-network service.
    static constexpr const char* kNetwork = "EngineAds";

    // The three names serve both as SDK placements and as state keys, so those in use must differ.
    // Two equal names would share one state, and the handlers would report both as whichever they
    // compare first.
    EngineAds(std::string gameID, std::string bannerName, std::string interstName, std::string rewardedName);
    ~EngineAds() override;

    Ads Name() const override { return ADS_TYPE; }
    void Ini(bool PAAgree) override;
    bool IsIni() const override;
    bool IsBannerExist(BannerPos pos) const override;
    // Stays true while the ad is on screen, because the state is cleared on close or failure and
    // not when the show begins.
    bool IsInterstExist() const override { return HasState(_interstName, true); }
    bool IsRewardedExist() const override { return HasState(_rewardedName, true); }
    // Reflects the last successful ShowBanner or HideBanner call, not a query to the SDK.
    bool IsBannerShow() const override { return _bannerShow; }
    // True from the first banner load onwards, since that entry is left at false once the load has
    // been asked for.
    bool IsWaitBanner(BannerPos) const override { return HasState(_bannerName, false); }
    bool IsWaitInterst() const override { return HasState(_interstName, false); }
    bool IsWaitRewarded() const override { return HasState(_rewardedName, false); }
    bool NeedInterst() const override { return _NeedInterst; }
    void NeedInterst(bool v) override;
    bool NeedReward() const override { return _NeedRewarded; }
    void NeedReward(bool v) override;
    bool GetNeedBanner(BannerPos pos) const override;
    void SetNeedBanner(BannerPos pos, bool val) override;
    bool ShowInterst() override;
    bool ShowBanner(BannerPos pos) override;
    void HideBanner() override;
    bool ShowReward() override;
    void RequestInterst() override;
    void RequestBanner(BannerPos pos) override;
    void RequestRewarded() override;

    std::string _gameID, _bannerName, _interstName, _rewardedName;
    // A position without an entry counts as not needed.
    std::map<BannerPos, bool> _NeedBanner;
    bool _NeedInterst = false;
    bool _NeedRewarded = false;
    // For an interstitial or rewarded placement the value goes from none to false when a load
    // starts, to true when it succeeds, and back to none on a failed load, a failed show or a
    // close.
    std::map<std::string, std::optional<bool>> _adsState;
    // Empty until Ini has run. It is a reference and not an owning pointer: the component belongs
    // to its scene object.
    engine::Ref<EngineAdsBehaviour> _engineAdsBehaviour;
    bool _bannerShow = false;

private:
    bool HasState(const std::string& placement, std::optional<bool> state) const;
    // For interstitial and rewarded placements only; it does no checks of its own, so callers must
    // first rule out a held or running load.
    void LoadPlacement(const std::string& placement);
    bool ShowPlacement(const std::string& placement);
    void HandleIniRes(bool ok);
    void HandleAdsReady(std::string p);
    void HandleAdsLoadFail(std::string p);
    void HandleShow(std::string p);
    void HandleNotShow(std::string p);
    void HandleClose(std::string p, std::string state);
};

// Placeholders: they call no SDK, never have an ad and answer so that the controller's walks
// pass over them. The need switches only store.
class SilentAds : public IAdsWrapper {
public:
    bool _NeedInterst = false, _NeedRewarded = false;
    std::map<BannerPos, bool> _NeedBanner;

    bool IsBannerExist(BannerPos) const override { return false; }
    bool IsInterstExist() const override { return false; }
    bool IsRewardedExist() const override { return false; }
    bool NeedInterst() const override { return _NeedInterst; }
    void NeedInterst(bool v) override { _NeedInterst = v; }
    bool NeedReward() const override { return _NeedRewarded; }
    void NeedReward(bool v) override { _NeedRewarded = v; }
    bool GetNeedBanner(BannerPos pos) const override {
        // Uses find because operator[] would insert an entry and is not available in a const
        // method.
        auto it = _NeedBanner.find(pos);
        return it != _NeedBanner.end() && it->second;
    }
    void SetNeedBanner(BannerPos pos, bool val) override { _NeedBanner[pos] = val; }
    bool ShowInterst() override { return false; }
    bool ShowBanner(BannerPos) override { return false; }
    void HideBanner() override {}
    bool ShowReward() override { return false; }
    void RequestInterst() override {}
    void RequestBanner(BannerPos pos) override { (void)GetNeedBanner(pos); }
    void RequestRewarded() override {}
};

// IsIni stays false even after Ini, so callers that look for an initialised network pass over it.
// The status flags keep their false defaults, as nothing in the class sets them.
class AppodealAds final : public SilentAds {
public:
    static constexpr Ads ADS_TYPE = Ads::Appodeal;
    // The network's application key; a setting that nothing reads.
    std::string app_ID;
    bool _PAAgree = true;
    bool _isIni = false, _isBannerShow = false, _isBannerWait = false, _isInterstWait = false, _isRewardedWait = false;

    AppodealAds(const std::string& appId = {}, bool rewarded = false) { (void)appId, (void)rewarded; }
    Ads Name() const override { return ADS_TYPE; }
    // Records the choice and nothing else: no OnIni event follows.
    void Ini(bool PAAgree) override { _PAAgree = PAAgree; }
    bool IsIni() const override { return false; }
    bool IsBannerShow() const override { return _isBannerShow; }
    bool IsWaitBanner(BannerPos) const override { return _isBannerWait; }
    bool IsWaitInterst() const override { return _isInterstWait; }
    bool IsWaitRewarded() const override { return _isRewardedWait; }
};

// Differs from AppodealAds in reporting itself initialised after Ini, while still never having an
// ad to show.
class HMSAds final : public SilentAds {
public:
    static constexpr Ads ADS_TYPE = Ads::Appgallery;
    bool _NPAAgree = true;
    bool _isIni = false, _waitBanner = false, _waitInterst = false, _waitReward = false, _isBannerShow = false;

    Ads Name() const override { return ADS_TYPE; }
    void Ini(bool PAAgree) override {
        _NPAAgree = PAAgree;
        // No event announces this; callers find out by asking IsIni.
        _isIni = true;
    }
    bool IsIni() const override { return _isIni; }
    bool IsBannerShow() const override { return _isBannerShow; }
    bool IsWaitBanner(BannerPos) const override { return _waitBanner; }
    bool IsWaitInterst() const override { return _waitInterst; }
    bool IsWaitRewarded() const override { return _waitReward; }
};

}  // namespace Kobbly::Ads
