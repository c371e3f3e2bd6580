/*
 * Names the banner positions that callers pass to the ad adapters.
 */
#pragma once

namespace Kobbly::Ads {
enum class BannerPos : int { top = 0, bottom = 1, all = 2 };
}
