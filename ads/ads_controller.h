#pragma once
// The face of the advertising layer that scenes and windows talk to: the predicate lists that
// must hold before an ad may appear, and the request entry points. Until the mediation has
// created its network adapters every request does nothing.

#include <vector>

#include "ads/banner_pos.h"
#include "engine/core/event.h"

namespace Kobbly::Ads {

class AdsController {
public:
    using Predicate = engine::Delegate<bool()>;

    static inline std::vector<Predicate> CheckCanShowAds;
    static inline std::vector<Predicate> CheckCanShowBanner;
    // True once the mediation has created its adapters.
    static inline bool _isIniSdk = false;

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
    // The minimum spacing of interstitials in seconds; the cross-promotion answer sets it.
    static void setDelayBetweenInterestitial(float val);
    static inline float _delayBetweenInterstitial = 60;
};

}  // namespace Kobbly::Ads
