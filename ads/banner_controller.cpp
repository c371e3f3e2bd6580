#include "ads/banner_controller.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"

void BannerController::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_widthAdmob", _widthAdmob);
    engine::Field(v, "_heightAdmob", _heightAdmob);
}

void BannerController::Awake() {
    instance = this;
    _sizePlaceBanner = GetSceneObject().GetRectTransform();
}

void BannerController::OnDestroy() {
    if (instance.Get() == this) instance = nullptr;
}

engine::Rect BannerController::GetScreenCoordinates(const engine::RectTransform* e) {
    if (!e) return {};
    auto corners = e->GetWorldCorners();
    engine::Vector3 mn = corners[0], mx = corners[2];
    engine::Camera* cam = engine::Camera::Main();
    if (cam) {
        mn = cam->WorldToScreenPoint(mn);
        mx = cam->WorldToScreenPoint(mx);
    }
    engine::Rect r = engine::Rect::MinMax(mn.x, mn.y, mx.x, mx.y);
    r.y = 0;
    return r;
}

engine::Rect BannerController::GetScreenSize() const { return GetScreenCoordinates(_sizePlaceBanner.Get()); }

int BannerController::DensityFactor() { return engine::Mathf::RoundToInt(engine::Screen::Dpi() / 160.0f); }

int BannerController::pixelsToBannerSize(int size) {
    int d = DensityFactor();
    if (d == 0) return 0;
    if (d == -1) return -size;
    return size / d;
}

int BannerController::bannerSizeToPixels(int size) { return size * DensityFactor(); }

BannerController::AdBanner BannerController::GetSize() const {
    engine::Rect r = GetScreenSize();
    return {pixelsToBannerSize(static_cast<int>(r.width)), pixelsToBannerSize(static_cast<int>(r.height))};
}

engine::Vector2 BannerController::AdmobBannerScreenSize() const {
    // Reference height of the scaler on the root of this component's hierarchy.
    const engine::Transform* root = &GetTransform();
    while (root->Parent()) root = root->Parent();
    const auto* scaler = root->GetSceneObject().GetComponent<engine::CanvasScaler>();
    float R = scaler ? scaler->referenceResolution.y : static_cast<float>(engine::Screen::Height());
    float H = static_cast<float>(engine::Screen::Height());
    float d = static_cast<float>(DensityFactor());
    return {_widthAdmob * d / (H / R), _heightAdmob * d / (H / R)};
}

engine::Rect BannerController::AdmobBannerWorldSize() {
    engine::Vector2 s = AdmobBannerScreenSize() / 100.0f;
    engine::Vector3 p = GetTransform().Position();
    world = engine::Rect{p.x - s.x * 0.5f, p.y - s.y, s.x, s.y};
    return world;
}

bool CheckOverBanner::Overlaps(const engine::RectTransform* windowSize, const engine::RectTransform* banner) {
    if (!windowSize || !banner) return false;
    return windowSize->GetWorldCorners()[1].y > banner->GetWorldCorners()[0].y;
}
