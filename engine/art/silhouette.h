#pragma once
// The target outline a child aims at: every part's own traced outline in one light colour with
// a darker rim inside its edge, drawn in part order at 60 % opacity.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/art/contour.h"

namespace engine::art {

struct Color {
    double r = 0, g = 0, b = 0, a = 1;
};

struct SilhouetteStyle {
    Color fill{0.76, 0.81, 0.91, 1};
    Color rim{0.40, 0.48, 0.66, 1};
    double rimWidth = 7;  // pixels
    double opacity = 0.6;
};

// Every part's loops, each moved by its offset in pixels, drawn in order onto one picture
// (premultiplied ARGB, 32 bits a pixel, `stride` bytes a row), so that a later part hides the
// rim of an earlier one where they overlap, as in the picture.
void DrawSilhouette(uint32_t* pixels, int width, int height, int stride,
                    const std::vector<std::pair<std::vector<Loop>, Point>>& parts, const SilhouetteStyle& style);

}  // namespace engine::art
