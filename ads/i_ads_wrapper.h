#pragma once
// What every ad network adapter offers the ads controller. The controller switches the need
// flags for mediation, asks for shows and listens to the events. Setting a need switch to
// true starts a request of that kind unless one is pending; shows return false when nothing
// is ready; every load result is reported through the load events.
//
// Adapters raise their events on the main thread: SDK callbacks are handed over first.

#include <functional>
#include <memory>

#include "ads/ads_types.h"
#include "ads/banner_pos.h"
#include "engine/core/event.h"

namespace Kobbly::Ads {

class IAdsWrapper {
public:
    virtual ~IAdsWrapper() = default;

    engine::Event<IAdsWrapper*, bool> OnIni;
    engine::Event<IAdsWrapper*> OnLoadedInterst;
    engine::Event<IAdsWrapper*> OnInterstFailLoaded;
    engine::Event<IAdsWrapper*> OnRewardedLoaded;
    engine::Event<IAdsWrapper*> OnFailLoadedRewarded;
    engine::Event<IAdsWrapper*, BannerPos> OnLoadedBanner;
    engine::Event<IAdsWrapper*, BannerPos> OnFailLoadedBanner;
    engine::Event<IAdsWrapper*> OnInterstShow;
    engine::Event<IAdsWrapper*> OnInterstFailShow;
    engine::Event<IAdsWrapper*> OnInterstClose;
    engine::Event<IAdsWrapper*> OnRewardShow;
    engine::Event<IAdsWrapper*> OnFailShowReward;
    engine::Event<IAdsWrapper*> OnRewardClose;
    engine::Event<IAdsWrapper*> OnRewarded;
    engine::Event<IAdsWrapper*> BeforeShowInterst;
    engine::Event<IAdsWrapper*> BeforeShowReward;

    virtual Ads Name() const = 0;
    virtual void Ini(bool PAAgree) = 0;
    virtual bool IsIni() const = 0;
    virtual bool IsBannerExist(BannerPos pos) const = 0;
    virtual bool IsInterstExist() const = 0;
    virtual bool IsRewardedExist() const = 0;
    virtual bool IsBannerShow() const = 0;
    virtual bool IsWaitBanner(BannerPos pos) const = 0;
    virtual bool IsWaitInterst() const = 0;
    virtual bool IsWaitRewarded() const = 0;
    virtual bool NeedInterst() const = 0;
    virtual void NeedInterst(bool v) = 0;
    virtual bool NeedReward() const = 0;
    virtual void NeedReward(bool v) = 0;
    virtual bool GetNeedBanner(BannerPos pos) const = 0;
    virtual void SetNeedBanner(BannerPos pos, bool val) = 0;
    virtual bool ShowInterst() = 0;
    virtual bool ShowBanner(BannerPos pos) = 0;
    virtual void HideBanner() = 0;
    virtual bool ShowReward() = 0;
    virtual void RequestInterst() = 0;
    virtual void RequestBanner(BannerPos pos) = 0;
    virtual void RequestRewarded() = 0;

protected:
    // Handed to SDK callbacks in place of the adapter itself: work posted for an adapter that
    // is gone by the time it runs (tests make and drop them) does nothing.
    std::weak_ptr<void> Life() const { return _life; }

private:
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

// Work for the main thread that runs only while `life` is still there.
template <class F>
std::function<void()> Guarded(std::weak_ptr<void> life, F f) {
    return [life = std::move(life), f = std::move(f)]() mutable {
        if (life.lock()) f();
    };
}

// Runs an SDK callback's work on the main thread (through EventInMainThread once it exists),
// never on the SDK's thread.
void PostToMain(std::function<void()> work);

}  // namespace Kobbly::Ads
