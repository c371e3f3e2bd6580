#pragma once
// The single entry point of the advertising layer. Scenes and windows ask it for banners and
// interstitials and hand it the predicates that must hold first; behind that face it reads
// the "Ads" configuration, creates one adapter per network in priority order and mediates
// between them: the leading networks start switched on, the one below a network that keeps
// failing is switched on, and those below a network that delivers are switched off again.
// Showing always walks every network in order. All state is static and lives on the main
// thread: the adapters hand SDK callbacks over before they reach it.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/ads_types.h"
#include "ads/banner_pos.h"
#include "ads/i_ads_wrapper.h"
#include "engine/core/event.h"
#include "engine/core/time.h"

namespace engine {
class FieldVisitor;
class Template;
}  // namespace engine
class GDPRWnd;

namespace Kobbly::Ads {

// The "Ads" configuration asset.
class ConfigAds {
public:
    std::string _interestitialAndroidId, _rewardAndroidId, _bannerAndroidId;
    std::string _interestitialIOSId, _rewardIOSId, _bannerIOSId;
    float _delayBetweenInterestitial = 60;
    float delayAdsFirst = 0;
    float delayOneDay = 0;
    std::shared_ptr<engine::Template> interstitialPrefab;
    std::string _appodealId;
    std::string _engineBannerName, _engineInterstName, _engineRewardName;
    std::string _engineGameIDAndroid, _engineGameIdIOS;
    std::shared_ptr<engine::Template> _gdprWnd;
    std::vector<Ads> _defaultOrderAds;

    const std::string& InterestitialId() const { return _interestitialAndroidId; }
    const std::string& RewardId() const { return _rewardAndroidId; }
    const std::string& BannerId() const { return _bannerAndroidId; }
    float DelayBetweenInterestitial() const { return _delayBetweenInterestitial; }
    void DelayBetweenInterestitial(float v) { _delayBetweenInterestitial = v; }
    const std::string& AppodealId() const { return _appodealId; }
    const std::string& EngineBannerName() const { return _engineBannerName; }
    const std::string& EngineInterstName() const { return _engineInterstName; }
    const std::string& EngineRewarded() const { return _engineRewardName; }
    const std::string& EngineGameID() const { return _engineGameIDAndroid; }
    // A new consent window from the template (nothing when there is none).
    ::GDPRWnd* GDPRWnd() const;

    // Authoring aid: the three AdMob ids go to both platforms; the EngineAds value is ignored.
    void Fill(const std::string& interst, const std::string& reward, const std::string& banner,
              const std::string& engineAds, const std::string& appodeal);

    void Fields(engine::FieldVisitor& v);
};

// The saved network order under "OrderAds".
class OrderAds {
public:
    struct Wrapper {
        std::vector<std::string> list;
    };
    static constexpr const char* kKey = "OrderAds";
    static void Save(const std::vector<std::string>& list);
    // Nothing when the key is missing or its text is not a saved order (logged).
    static std::optional<std::vector<std::string>> Load();
    static std::string ToJson(const std::vector<std::string>& list);
};

class AdsController {
public:
    enum class AdType : int { Banner = 0, Interst = 1, Reward = 2 };
    using Predicate = engine::Delegate<bool()>;

    static constexpr const char* PathResourcesConfigAds = "Ads";
    static constexpr const char* _moreAdsmark = "moreAdsmark";
    static constexpr unsigned COUNT_FAIL_REQUET = 2;

    static inline std::vector<Predicate> CheckCanShowAds;
    static inline std::vector<Predicate> CheckCanShowBanner;
    static inline bool _isIniSdk = false;
    static inline std::vector<std::string> _orderAds{"AdMob", "Appodeal", "Our"};
    // The adapters live as long as the process and are never destroyed: at exit their
    // destructors would unsubscribe from events and read handles that other statics may
    // already have taken down.
    static inline std::vector<std::unique_ptr<IAdsWrapper>>& _adsOrder =
        *new std::vector<std::unique_ptr<IAdsWrapper>>();
    static inline std::shared_ptr<ConfigAds> _config;
    static inline engine::UtcTime _firstRunData{};
    static inline float _timeLastShowInterstitial = 0;
    static inline bool _moreAdsUser = false;
    static inline std::map<std::string, unsigned> _countFailRequest;
    static inline std::optional<bool> _NPA;
    static inline std::function<void()> _rewardCallback;

    static inline engine::Event<> OnShowInterstitial;
    static inline engine::Event<> OnShowInterstitialFail;
    static inline engine::Event<> OnCloseInterstitial;
    static inline engine::Event<> OnRewardLoaded;
    static inline engine::Event<> OnLoadedBanner;
    static inline engine::Event<> OnLoadedRichBanner;
    static inline engine::Event<Ads> OnBeforeShowInterst;

    // The start-up hook, before the first scene.
    static void Init();
    static void IniSDKs();

    static void AddCheckShowAds(Predicate predicate);
    static void DelCheckShowAds(const Predicate& predicate);
    static void AddCheckShowBanner(Predicate predicate);
    static void RemoveCheckShowBanner(const Predicate& predicate);
    static bool InvokeCheckCanShowAds();
    static bool InvokeCheckCanShowBanner();

    static void ShowBanner(BannerPos pos);
    static void ShowBanner();
    static void HideBanner();
    static bool IsBannerShow();
    static bool ShowInterst();
    static bool RequestReward();
    static void ShowReward(std::function<void()> callback);
    static bool IsRewardExist();
    static bool IsMoreAdsUser() { return _moreAdsUser; }
    static void SetAdsOrder(const std::vector<std::string>& ads);
    // The minimum spacing of interstitials in seconds; the cross-promotion answer sets it.
    static void setDelayBetweenInterestitial(float val);
    // The configured spacing in seconds (60 before the configuration is read).
    static float DelayBetweenInterestitial();
    // The interstitial spacing in whole seconds now, or -1 while none may be shown.
    static int chengeDelayTime();

    static void ResultAdsRequest(IAdsWrapper* adapter, AdType adType, bool returnedAds,
                                 BannerPos bannerPos = BannerPos::top);
    static void SetNeedAd(AdType adtype, int overThisIndex, int count, bool val, BannerPos bannerPos);
    static int IndexOf(const IAdsWrapper* adapter);

    // Back to the state before Init, the predicate lists kept, the ad networks' service back
    // to its default (tests).
    static void ResetForTests();

private:
    static void OnInterstShown(IAdsWrapper*);
    static void OnInterstClosed(IAdsWrapper*);
    static void OnRewarded(IAdsWrapper*);
    static void OnNothing(IAdsWrapper*);
    static void OnRewardLoadedHandler(IAdsWrapper*);
    static void OnRewardFailLoaded(IAdsWrapper*);
    static void OnBeforeShow(IAdsWrapper*);
    static void OnShowFail(IAdsWrapper*);
    static void OnInterstLoaded(IAdsWrapper*);
    static void OnInterstFailLoaded(IAdsWrapper*);
    static void OnBannerLoaded(IAdsWrapper*, BannerPos);
    static void OnBannerFailLoaded(IAdsWrapper*, BannerPos);
    static void CheckRichBanner(IAdsWrapper*);
};

std::string_view ToString(AdsController::AdType t);

}  // namespace Kobbly::Ads
