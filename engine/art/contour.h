#pragma once
// Outlines traced from a picture's alpha: what looks like a part is what takes the tap.

#include <cstdint>
#include <vector>

#include "engine/art/geometry.h"

namespace engine::art {

struct AlphaGrid {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;  // rows top to bottom
    uint8_t At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return alpha[static_cast<size_t>(y) * width + x];
    }
};

using Loop = std::vector<Point>;

// Closed loops along the alpha level `threshold` (0..255; use a half value such as 127.5 so no
// sample lies exactly on it), in pixel coordinates: x to the right, y downwards, pixel (i, j)
// centred at (i + 0.5, j + 0.5). Outer boundaries and holes come as separate loops; read with
// y upwards, outer loops run counter-clockwise and holes clockwise. The picture is taken as
// transparent outside its edges, so every loop closes.
std::vector<Loop> TraceContours(const AlphaGrid& grid, double threshold = 127.5);

// Douglas–Peucker on a closed loop: no point of the original lies further than `tolerance`
// from the result.
Loop SimplifyLoop(const Loop& loop, double tolerance);

// Shoelace area; positive for counter-clockwise loops in a y-up frame.
double SignedArea(const Loop& loop);

// Even-odd rule over all loops, as the game's polygon collider tests a tap.
bool InsideLoops(const std::vector<Loop>& loops, Point p);

// Traced, simplified, and without specks smaller than minArea square pixels.
std::vector<Loop> TraceOutline(const AlphaGrid& grid, double tolerance, double minArea = 6.0,
                               double threshold = 127.5);

// A part's collider from its picture's alpha: the traced outline in world units around the
// picture's centre (what looks like the part is what takes the tap).
std::vector<Loop> ColliderFromAlpha(const AlphaGrid& grid, double tolerancePx = 1.5);

}  // namespace engine::art
