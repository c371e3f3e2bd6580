/*
 * Keeps the list of enabled cameras and converts between world units, screen pixels, viewport
 * fractions and device pixels. Cameras enter the list when enabled and leave it when disabled, so
 * its order is the order of enabling. The conversions use only the camera's position, its
 * orthographic size and the screen size; rotation plays no part.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "engine/render/screen.h"

namespace engine {
namespace {
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> c;
    return c;
}
}  // namespace

// A tagged camera wins even over untagged ones enabled earlier. Returns null when none is active.
Camera* Camera::Main() {
    Camera* first = nullptr;
    for (Camera* c : Cameras()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (c->GetSceneObject().CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

const std::vector<Camera*>& Camera::All() { return Cameras(); }

void Camera::Fields(FieldVisitor& v) {
    Field(v, "orthographicSize", orthographicSize);
    Field(v, "backgroundColor", backgroundColor);
    Field(v, "depth", depth);
}

void Camera::OnEnable() { Cameras().push_back(this); }
void Camera::OnDisable() { std::erase(Cameras(), this); }

// At least 1, so the divisions below stay valid when the screen reports no size.
int Camera::PixelWidth() const { return std::max(1, Screen::Width()); }
int Camera::PixelHeight() const { return std::max(1, Screen::Height()); }
float Camera::Aspect() const { return float(PixelWidth()) / float(PixelHeight()); }
// Size 5 on a screen 1000 high gives 0.01. A size of zero would break the conversions that divide
// by this.
float Camera::UnitsPerPixel() const { return 2 * orthographicSize / float(PixelHeight()); }

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 c = GetTransform().Position();
    float ppu = 1.0f / UnitsPerPixel();
    return {(world.x - c.x) * ppu + PixelWidth() * 0.5f, (world.y - c.y) * ppu + PixelHeight() * 0.5f,
            world.z - c.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    Vector3 c = GetTransform().Position();
    float upp = UnitsPerPixel();
    return {(screen.x - PixelWidth() * 0.5f) * upp + c.x, (screen.y - PixelHeight() * 0.5f) * upp + c.y,
            c.z + screen.z};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 s = WorldToScreenPoint(world);
    return {s.x / PixelWidth(), s.y / PixelHeight(), s.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    return ScreenToWorldPoint({viewport.x * PixelWidth(), viewport.y * PixelHeight(), viewport.z});
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    Vector3 p = ScreenToWorldPoint({screen.x, screen.y, 0});
    // Parallel projection: every ray points along +z, and only its origin depends on the screen
    // point.
    return {p, {0, 0, 1}};
}

Rect Camera::WorldRect() const {
    Vector3 c = GetTransform().Position();
    float h = 2 * orthographicSize, w = h * Aspect();
    return {c.x - w / 2, c.y - h / 2, w, h};
}

Affine2D Camera::WorldToDevice() const {
    Vector3 c = GetTransform().Position();
    float ppu = 1.0f / UnitsPerPixel();
    Affine2D m;
    m.a = ppu;
    m.b = 0;
    m.c = 0;
    // Negative because device rows grow downwards: at 100 pixels per unit and height 1000, a point
    // one unit above the camera lands on row 400, not 600.
    m.d = -ppu;
    m.tx = -c.x * ppu + PixelWidth() * 0.5f;
    m.ty = c.y * ppu + PixelHeight() * 0.5f;
    return m;
}

}  // namespace engine
