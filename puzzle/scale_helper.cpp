/*
 * Converts between screen pixels, canvas units and world units, for placing interface and scene
 * items against each other.
 */
#include "puzzle/scale_helper.h"

#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"

float ScaleHelper::CanvasToScreen(const engine::CanvasScaler& s) {
    float m = engine::Mathf::Clamp01(s.matchWidthOrHeight);
    float sw = static_cast<float>(engine::Screen::Width()), sh = static_cast<float>(engine::Screen::Height());
    float rx = s.referenceResolution.x, ry = s.referenceResolution.y;
    // Match 0 compares widths and 1 heights, with both sizes blended between. A 1600 by 900 screen
    // and an 800 by 600 reference give 2 at 0 and 1.5 at 1.
    return (sw + (sh - sw) * m) / (rx + (ry - rx) * m);
}

float ScaleHelper::CamToCanvas(float canvasToScreenScale, const engine::Camera& cam) {
    float sh = static_cast<float>(engine::Screen::Height());
    // Canvas units per world unit: 900 pixels at scale 2 are 450 units, and over a view 10 high
    // that makes 45.
    return sh / canvasToScreenScale / (2 * cam.orthographicSize);
}

float ScaleHelper::CamToCanvas(const engine::CanvasScaler& canvasScale, const engine::Camera& cam) {
    return CamToCanvas(CanvasToScreen(canvasScale), cam);
}
