#pragma once
// The orthographic camera. The main camera is the first enabled camera tagged "MainCamera"
// (or, failing that, the first enabled camera).

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction;
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera final : public Component {
public:
    float orthographicSize = 5;  // half the visible height in world units
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    float depth = 0;

    static Camera* Main();
    static const std::vector<Camera*>& All();

    const char* TypeName() const override { return "Camera"; }
    void Fields(FieldVisitor& v) override;
    void OnEnable() final;
    void OnDisable() final;

    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;
    // World units per screen pixel.
    float UnitsPerPixel() const;

    // Screen points: pixels, origin bottom-left, z = distance in front of the camera.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Ray ScreenPointToRay(Vector3 screen) const;
    // The visible world rectangle.
    Rect WorldRect() const;
    // World to device pixels (origin top-left, y down).
    Affine2D WorldToDevice() const;
};

}  // namespace engine
