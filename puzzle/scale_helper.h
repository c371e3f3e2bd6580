#pragma once
// Screen-scale formulas used by the garage.

namespace engine {
class CanvasScaler;
class Camera;
}  // namespace engine

class ScaleHelper {
public:
    // Screen pixels per canvas unit, interpolated linearly between width and height.
    static float CanvasToScreen(const engine::CanvasScaler& canvasScale);
    // Canvas units per world unit.
    static float CamToCanvas(float canvasToScreenScale, const engine::Camera& cam);
    static float CamToCanvas(const engine::CanvasScaler& canvasScale, const engine::Camera& cam);
};
