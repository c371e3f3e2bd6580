/*
 * Computes where a window goes and turns that place into a line of text and back. Borders count
 * against the room on a display, so sizes and overlaps are judged on the framed rectangle, while
 * places are held as the drawing area inside it. A stored line goes through Parse, which checks
 * its limits, and then Usable, which compares it with the displays passed in; Fit works out a new
 * place from one usable area.
 */
#include "engine/backend/window_place.h"

#include <algorithm>
#include <charconv>

namespace engine {
namespace {

constexpr int kMaxSide = 16384;
constexpr int kMaxBorder = 512;
constexpr int kMaxCoordinate = 1000000;
// How much of the frame's top edge must lie on a display for the player to take hold of it.
constexpr int kGrabHeight = 32;
constexpr int kGrabWidth = 96;

}  // namespace

WindowRect WindowGeometry::Framed(const WindowRect& a, const WindowBorders& b) {
    return {a.x - b.left, a.y - b.top, a.w + b.left + b.right, a.h + b.top + b.bottom};
}

WindowRect WindowGeometry::Fit(const WindowRect& usable, const WindowBorders& b) {
    if (usable.w <= 0 || usable.h <= 0) return {usable.x, usable.y, 1280, 720};
    // Example: 1366x768 with a border of 30 on top and 1 on the other sides leaves 1364x737, so
    // the step is min(85, 81, 120) = 81 and the area 1296x729.
    const int roomW = usable.w - b.left - b.right, roomH = usable.h - b.top - b.bottom;
    // Whole steps of 16x9 keep the ratio exact.
    int step = std::min({roomW / 16, roomH / 9, kMaxFitWidth / 16});
    // The floor of 20 steps (320x180) wins over the room, so the result can be larger than a tiny
    // `usable`.
    step = std::max(step, kMinWidth / 16);
    return Centred(usable, 16 * step, 9 * step, b);
}

WindowRect WindowGeometry::Centred(const WindowRect& usable, int w, int h, const WindowBorders& b) {
    const int frameW = w + b.left + b.right, frameH = h + b.top + b.bottom;
    // A window larger than the screen keeps its top-left corner (and title bar) on it.
    const int fx = usable.x + std::max(0, (usable.w - frameW) / 2);
    const int fy = usable.y + std::max(0, (usable.h - frameH) / 2);
    // From the frame's corner back to the drawing area's, the reverse of Framed.
    return {fx + b.left, fy + b.top, w, h};
}

std::optional<WindowPlace> WindowGeometry::Usable(const WindowPlace& place, const std::vector<WindowRect>& displays) {
    const WindowRect f = Framed(place.rect, place.borders);
    for (const WindowRect& d : displays) {
        if (d.w <= 0 || d.h <= 0) continue;
        const bool topOnDisplay = f.y >= d.y && f.y + kGrabHeight <= d.y + d.h;
        // Shared width, negative when the two lie apart. A frame at x -200, 300 wide, on a display
        // starting at 0 shares 100, enough for the 96 asked; a narrower frame must lie on it
        // entirely.
        const int across = std::min(f.x + f.w, d.x + d.w) - std::max(f.x, d.x);
        if (!topOnDisplay || across < std::min(kGrabWidth, f.w)) continue;
        if (f.w > d.w || f.h > d.h) continue;
        return place;
    }
    return std::nullopt;
}

std::optional<WindowPlace> WindowGeometry::Parse(std::string_view text) {
    int v[9];
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 9; ++i) {
        if (i > 0) {
            if (p == end || *p != ',') return std::nullopt;
            ++p;
        }
        // from_chars takes no leading blanks or plus sign and reports numbers too large for int.
        // It stops at the first other character, which the comma or end check then refuses.
        auto r = std::from_chars(p, end, v[i]);
        if (r.ec != std::errc()) return std::nullopt;
        p = r.ptr;
    }
    if (p != end) return std::nullopt;
    WindowPlace place{{v[0], v[1], v[2], v[3]}, {v[4], v[5], v[6], v[7]}, v[8] == 1};
    const WindowRect& r = place.rect;
    const WindowBorders& b = place.borders;
    // These limits also keep the sums in Framed far from int overflow for a parsed place.
    if (r.x < -kMaxCoordinate || r.x > kMaxCoordinate || r.y < -kMaxCoordinate || r.y > kMaxCoordinate) return std::nullopt;
    if (r.w < kMinWidth || r.h < kMinHeight || r.w > kMaxSide || r.h > kMaxSide) return std::nullopt;
    for (int side : {b.top, b.left, b.bottom, b.right})
        if (side < 0 || side > kMaxBorder) return std::nullopt;
    if (v[8] != 0 && v[8] != 1) return std::nullopt;
    return place;
}

std::string WindowGeometry::Format(const WindowPlace& p) {
    std::string s;
    // The order must match the indices in Parse, borders included: top, left, bottom, right.
    for (int v : {p.rect.x, p.rect.y, p.rect.w, p.rect.h, p.borders.top, p.borders.left, p.borders.bottom,
                  p.borders.right, p.maximized ? 1 : 0}) {
        if (!s.empty()) s += ',';
        s += std::to_string(v);
    }
    return s;
}

}  // namespace engine
