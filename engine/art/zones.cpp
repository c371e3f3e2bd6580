#include "engine/art/zones.h"

#include <algorithm>
#include <cmath>


namespace engine::art {

namespace {
constexpr double kGapToPicture = 0.1;  // between the picture and the nearest area
constexpr double kMargin = 0.1;        // the areas' default margins
constexpr int kZonesPerSide = 4;
constexpr double kRowMaxHeight = 3.0;
constexpr double kRowMinHeight = 1.8;
constexpr double kRowCellWidth = 2.7;     // 2.5 wide inside the margins
constexpr double kRowCellMinWidth = 1.6;
}  // namespace

ZoneRect ZoneArea(const ZoneSource& z, double halfWidth) {
    double sx = z.size.x != 0 ? z.size.x : halfWidth - std::abs(z.position.x);
    double sy = z.size.y != 0 ? z.size.y : kHalfHeight - std::abs(z.position.y);
    ZoneRect r;
    r.x = z.position.x - (z.direction.x < 0 ? sx : 0) + z.marginBottomLeft.x;
    r.y = z.position.y - (z.direction.y < 0 ? sy : 0) + z.marginBottomLeft.y;
    r.w = sx * std::abs(z.direction.x) - z.marginTopRight.x - z.marginBottomLeft.x;
    r.h = sy * std::abs(z.direction.y) - z.marginTopRight.y - z.marginBottomLeft.y;
    return r;
}

std::vector<ZoneSource> AutoZones(const Box& picture, size_t parts, const std::string& what,
                                  std::vector<std::string>& warnings) {
    double inner = std::max(-picture.x0, picture.x1) + kGapToPicture;
    // The side areas' width on the narrowest screen, margins taken off.
    double narrowest = kNarrowHalfWidth - inner - 2 * kMargin;
    if (narrowest < kMinSideWidth - 1e-9)
        throw ArtError(what + ": the picture reaches x = ±" + std::to_string(inner - kGapToPicture) +
                       "; at 4:3 the side areas would be " + std::to_string(narrowest) + " units wide, less than " +
                       std::to_string(kMinSideWidth) + " (keep the picture within about ±4.5)");
    if (inner > 4.6 + 1e-9)
        warnings.push_back(what + ": the picture is wider than ±4.5 units; side areas shrink on narrow screens");
    double top = kHalfHeight - kBannerHeight;
    if (picture.y1 > top)
        throw ArtError(what + ": the picture reaches under the banner (top at y = " + std::to_string(picture.y1) + ")");

    std::vector<ZoneSource> zones;
    for (int side = 0; side < 2; ++side) {
        // The left column starts below the button that leaves the game, which sits in the
        // screen's top-left corner whatever its width.
        double sideTop = side == 0 ? kHalfHeight - kCloseButtonDepth : top;
        double sideH = (sideTop + kHalfHeight) / kZonesPerSide;
        for (int k = 0; k < kZonesPerSide; ++k) {
            ZoneSource z;
            // Top to bottom, so that the areas come in reading order.
            double y = sideTop - (k + 1) * sideH;
            z.position = {side == 0 ? -Round(inner) : Round(inner), Round(y)};
            z.direction = {side == 0 ? -1.0 : 1.0, 1};
            z.marginTopRight = z.marginBottomLeft = {kMargin, kMargin};
            z.size = {0, Round(sideH)};
            zones.push_back(z);
        }
    }
    double rowTop = picture.y0 - kGapToPicture;
    double rowH = std::min(kRowMaxHeight, rowTop + kHalfHeight);
    if (rowH >= kRowMinHeight) {
        // As many cells as fit at a good width, more only when the parts need them.
        int cells = std::max(1, static_cast<int>(std::floor(2 * inner / kRowCellWidth)));
        while (zones.size() + cells < parts + 1 && 2 * inner / (cells + 1) >= kRowCellMinWidth) ++cells;
        double w = 2 * inner / cells;
        for (int c = 0; c < cells; ++c) {
            ZoneSource z;
            z.position = {Round(-inner + c * w), -kHalfHeight};
            z.direction = {1, 1};
            z.size = {Round(w), Round(rowH)};
            zones.push_back(z);
        }
    } else {
        warnings.push_back(what + ": no room for areas below the picture (it reaches y = " +
                           std::to_string(picture.y0) + ")");
    }
    if (zones.size() < parts + 1)
        throw ArtError(what + ": " + std::to_string(parts) + " parts need " + std::to_string(parts + 1) +
                       " scatter areas, but only " + std::to_string(zones.size()) + " fit around the picture");
    return zones;
}

}  // namespace engine::art
