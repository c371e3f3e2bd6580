#pragma once
// Draws what the ad-network service shows (the simulator's labelled test banner and its
// full-screen test interstitial) over the game, and takes the interstitial's close button.
// While a full-screen ad is up, taps reach nothing in the game.

#include "engine/core/math.h"

namespace engine {

class AdOverlay {
public:
    static void Install();
    // Where the full-screen ad's close button is (GUI coordinates: pixels, origin top-left).
    static Rect CloseButtonRect();
    // Where the test banner is drawn, for a banner at the top or the bottom.
    static Rect BannerRect(bool top);
};

}  // namespace engine
