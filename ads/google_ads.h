#pragma once
// The AdMob adapter. Its SDK is reached through the platform's ad-network service under the
// name "AdMob"; its start-up work (initialising, the first banner and interstitial) runs
// through the start-up sequencer.

#include <map>
#include <optional>
#include <string>

#include "ads/i_ads_wrapper.h"
#include "ads/repeat_request.h"
#include "engine/core/object.h"

namespace Kobbly::Ads {

class GoogleAds final : public IAdsWrapper {
public:
    static constexpr Ads ADS_TYPE = Ads::AdMob;
    static constexpr const char* kNetwork = "AdMob";

    struct BannerViewGroup {
        // No value while the first load is under way, then the last load's result.
        std::optional<bool> isLoaded;
    };

    GoogleAds(std::string bannerID, std::string interstID, std::string rewardedID);
    ~GoogleAds() override;

    Ads Name() const override { return ADS_TYPE; }
    void Ini(bool PAAgree) override;
    bool IsIni() const override { return _isIni; }
    bool IsBannerExist(BannerPos pos) const override;
    bool IsInterstExist() const override;
    bool IsRewardedExist() const override;
    bool IsBannerShow() const override { return _bannerShow; }
    bool IsWaitBanner(BannerPos pos) const override;
    bool IsWaitInterst() const override { return _interstWait; }
    bool IsWaitRewarded() const override;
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

    std::string _bannerID, _interstID, _rewardedID;
    std::map<BannerPos, BannerViewGroup> _banners;
    bool _interst = false;       // a loaded interstitial is held
    bool _rewarderdAd = false;   // a loaded rewarded ad is held
    bool _isIni = false;
    bool _bannerShow = false;
    bool _interstWait = false;
    bool _rewardWait = false;
    bool _PAAgree = false;
    std::map<BannerPos, bool> _NeedBanner;
    bool _NeedInterst = false;
    bool _NeedRewarded = false;
    engine::Ref<RepeatRequest> _repeatReq;
    static inline bool _loadedOnce = false;

private:
    void OnBannerLoadResult(bool ok);
    void OnInterstLoadResult(bool ok, const std::string& error);
    void OnRewardLoadResult(bool ok, const std::string& error);
    // The adapter's own start-up step handlers.
    void StepBanner(IAdsWrapper*, BannerPos);
    void StepInterst(IAdsWrapper*);
    void StepReward(IAdsWrapper*);
    RepeatRequest* Repeat() const { return _repeatReq.Get(); }
};

}  // namespace Kobbly::Ads
