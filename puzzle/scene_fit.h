#pragma once
// How a puzzle is laid out on a window of any shape. The camera shows the finished picture and,
// around it, room enough for every part at no less than about 70 % of its real size, so that a
// part still looks like the place it belongs: on a wide window the parts lie beside the picture,
// on a tall one above and below it. The room is found by packing the parts' boxes into what the
// window leaves free (the picture, the banner and the buttons taken out); the camera grows only
// as far as the packing needs.

#include <vector>

#include "engine/core/math.h"

namespace SceneFit {

// Shares of the window's height kept free, so that they hold at every window size.
constexpr float kEdgeMargin = 0.025f;    // from the left, right and top edges
constexpr float kBottomMargin = 0.06f;   // a small child rests a wrist along the bottom edge
constexpr float kPictureGap = 0.02f;     // between the picture and the nearest part
constexpr float kPartGap = 0.015f;       // around every part, at the least
constexpr float kMinScale = 0.7f;        // parts lie at no less than this share of their size

struct Packing {
    bool ok = false;
    std::vector<engine::Rect> slots;  // one per box, in the order of the sizes given
};

// How a box picks its free place: Tight takes the free space it fills best (packs the most);
// Near takes the free place closest to `toward`, so that the parts ring the picture.
enum class Placement { Tight, Near };

// Packs boxes of the given sizes, taken in `order`, into `area` without overlapping each other
// or any of `blocks`; every slot is its box grown by `pad` on each side. With Tight a box goes
// to the corner of its free space nearest `toward`.
Packing Pack(const std::vector<engine::Vector2>& sizes, const std::vector<size_t>& order, const engine::Rect& area,
             const std::vector<engine::Rect>& blocks, float pad, engine::Vector2 toward,
             Placement placement = Placement::Tight);

struct Scene {
    engine::Rect picture;                      // the finished picture, in world units
    std::vector<engine::Vector2> parts;        // each part's real size
    engine::Vector2 camera;                    // the camera's world position
    float aspect = 16.0f / 9.0f;               // window width / height
    std::vector<engine::Rect> screenBlocks;    // banner, buttons: in viewport units (0..1, y up)
    float minOrthographicSize = 6.4f;          // the height the scene was drawn for
};

struct Fit {
    bool ok = false;
    float orthographicSize = 0;
    float scale = 1;                  // every part lies at this share of its real size
    std::vector<engine::Rect> zones;  // per part: the area it may lie anywhere in, world units
};

// A rectangle of the viewport in world units, for a camera of half-height `ortho`.
engine::Rect ToWorld(const engine::Rect& viewport, engine::Vector2 camera, float ortho, float aspect);

// The smallest camera, by steps, that shows the picture clear of the blocks with every part
// packed around it at `kMinScale` or more; among cameras a little larger, the one that lets the
// parts lie largest. `order` is the order to try first (a random one gives every game its own
// look); the boxes sorted largest first are the fallback. Without any fit up to a very large
// camera, `ok` is false and the largest tried is returned with whatever packed.
Fit FitScene(const Scene& scene, const std::vector<size_t>& order);

}  // namespace SceneFit
