#pragma once
// House ads: the maker's own cross-promotion, the last resort of the mediation. The adapter
// always has a banner and an interstitial; the banner is drawn by the scene's
// BannerController, the interstitial is a full-screen template made on demand.

#include <memory>

#include "ads/i_ads_wrapper.h"

namespace engine {
class Template;
}

namespace Kobbly::Ads {

class OurAds final : public IAdsWrapper {
public:
    static constexpr Ads ADS_TYPE = Ads::Our;

    bool _isShow = false;
    std::shared_ptr<engine::Template> _interstPref;
    bool _NeedInterst = false;
    bool _NeedRewarded = false;

    explicit OurAds(std::shared_ptr<engine::Template> interstitialPrefab);
    ~OurAds() override;

    Ads Name() const override { return ADS_TYPE; }
    void Ini(bool) override {}
    bool IsIni() const override { return true; }
    bool IsBannerExist(BannerPos) const override { return true; }
    bool IsInterstExist() const override { return true; }
    bool IsRewardedExist() const override { return false; }
    bool IsBannerShow() const override { return _isShow; }
    bool IsWaitBanner(BannerPos) const override { return false; }
    bool IsWaitInterst() const override { return false; }
    bool IsWaitRewarded() const override { return false; }
    bool NeedInterst() const override { return _NeedInterst; }
    void NeedInterst(bool v) override { _NeedInterst = v; }
    bool NeedReward() const override { return _NeedRewarded; }
    void NeedReward(bool v) override { _NeedRewarded = v; }
    bool GetNeedBanner(BannerPos) const override { return true; }
    void SetNeedBanner(BannerPos, bool) override {}
    bool ShowInterst() override;
    bool ShowBanner(BannerPos pos) override;
    void HideBanner() override;
    bool ShowReward() override { return false; }
    void RequestInterst() override {}
    void RequestBanner(BannerPos) override {}
    void RequestRewarded() override {}

private:
    void SetShow(bool v);
    void ShowHouseInterstitial();
    void OnHouseOpen();
    void OnHouseClose();
};

}  // namespace Kobbly::Ads
