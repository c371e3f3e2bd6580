#pragma once
// Scatter areas around an item's picture.

#include <string>
#include <vector>

#include "engine/art/geometry.h"

namespace engine::art {

// One scatter area as a template describes it (a PartZone's authored fields and place).
struct ZoneSource {
    Point position, direction{1, 1}, size;
    Point marginTopRight{0.1, 0.1}, marginBottomLeft{0.1, 0.1};
};

// The game's screen, as its camera sees it.
constexpr double kHalfHeight = 6.4;       // orthographic half-height
constexpr double kBannerHeight = 1.0;     // the top of the screen that the ad banner takes
constexpr double kCloseButtonDepth = 2.1; // the top-left corner that the button home takes
constexpr double kNarrowHalfWidth = 6.4 * 4 / 3;  // 4:3, the narrowest screen we plan for
constexpr double kMinSideWidth = 2.5;     // side areas at least this wide on that screen

// The area a zone stands for on a screen of the given half-width, with the camera at the
// origin: x, y of the bottom-left corner, width, height (margins applied), as the game
// computes it.
struct ZoneRect {
    double x = 0, y = 0, w = 0, h = 0;
};
ZoneRect ZoneArea(const ZoneSource& z, double halfWidth);

// Columns left and right of the picture that reach the screen's edges, and a row below it;
// at least parts + 1 areas. `picture` is the box of every part in world units. Throws when
// the picture leaves too little room; `warnings` gets what merely looks doubtful.
std::vector<ZoneSource> AutoZones(const Box& picture, size_t parts, const std::string& what,
                                  std::vector<std::string>& warnings);

}  // namespace engine::art
