/*
 * Turns networks into their names and back; the lookup compares with ToString's own results, so
 * both directions agree, and matching is exact, including case.
 */
#include "ads/ads_types.h"

namespace Kobbly::Ads {

std::string_view ToString(Ads a) {
    switch (a) {
        case Ads::EngineAds: return "EngineAds";
        case Ads::AdMob: return "AdMob";
        case Ads::Our: return "Our";
        case Ads::Appodeal: return "Appodeal";
        case Ads::Appgallery: return "Appgallery";
    }
    return "";
}

std::optional<Ads> AdsFromName(std::string_view name) {
    // A new network must be listed here too, or its name is not found.
    for (Ads a : {Ads::EngineAds, Ads::AdMob, Ads::Our, Ads::Appodeal, Ads::Appgallery})
        if (ToString(a) == name) return a;
    return std::nullopt;
}

}  // namespace Kobbly::Ads
