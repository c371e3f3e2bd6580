#pragma once
// The ad networks and ad kinds. The values matter: the "Ads" configuration stores networks as
// numbers, and the saved order and the mediation's counters use the member names.

#include <optional>
#include <string>
#include <string_view>

namespace Kobbly::Ads {

enum class Ads : int { EngineAds = 0, AdMob = 1, Our = 2, Appodeal = 3, Appgallery = 4 };

std::string_view ToString(Ads a);
std::optional<Ads> AdsFromName(std::string_view name);

}  // namespace Kobbly::Ads
