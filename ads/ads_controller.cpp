#include "ads/ads_controller.h"

#include "ads/banner_controller.h"

namespace Kobbly::Ads {
namespace {
bool AllHold(const std::vector<AdsController::Predicate>& list) {
    // A copy: a predicate may change the list while it is asked.
    std::vector<AdsController::Predicate> copy = list;
    for (auto& p : copy)
        if (p && !p()) return false;
    return true;
}
void RemoveFirst(std::vector<AdsController::Predicate>& list, const AdsController::Predicate& p) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == p) {
            list.erase(it);
            return;
        }
}
}  // namespace

void AdsController::AddCheckShowAds(Predicate predicate) { CheckCanShowAds.push_back(std::move(predicate)); }
void AdsController::DelCheckShowAds(const Predicate& predicate) { RemoveFirst(CheckCanShowAds, predicate); }
void AdsController::AddCheckShowBanner(Predicate predicate) {
    CheckCanShowBanner.push_back(std::move(predicate));
}
void AdsController::RemoveCheckShowBanner(const Predicate& predicate) {
    RemoveFirst(CheckCanShowBanner, predicate);
}
bool AdsController::InvokeCheckCanShowAds() { return AllHold(CheckCanShowAds); }
bool AdsController::InvokeCheckCanShowBanner() { return AllHold(CheckCanShowBanner); }

void AdsController::ShowBanner(BannerPos) {
    if (!_isIniSdk || !InvokeCheckCanShowAds() || !InvokeCheckCanShowBanner()) return;
    // The networks are walked here once the mediation exists.
}

void AdsController::ShowBanner() {
    if (!_isIniSdk || !BannerController::instance) return;
    ShowBanner(BannerController::instance->Pos());
}

void AdsController::HideBanner() {
    if (!_isIniSdk) return;
}

bool AdsController::IsBannerShow() { return false; }

bool AdsController::ShowInterst() {
    if (!InvokeCheckCanShowAds()) return false;
    if (!_isIniSdk) return false;
    return false;
}

void AdsController::setDelayBetweenInterestitial(float val) { _delayBetweenInterstitial = val; }

}  // namespace Kobbly::Ads
