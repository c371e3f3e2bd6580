/*
 * Sizes and places root canvases, and maps between screen, world and device coordinates for
 * everything under them. UpdateLayout gets a scale from the optional scaler, stores it, and sets
 * the root's rectangle from it; nested canvases look up their root for scale, camera and mapping
 * instead of using their own. Enabled canvases register in a shared list, which UpdateAllLayouts
 * walks to lay the roots out again. ScaleFactor returns the stored value, so it is only as fresh
 * as the last layout.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/render/sorting_layers.h"

namespace engine {
namespace {
// Holds plain pointers in the order of enabling and owns none; OnDisable takes them out.
std::vector<Canvas*>& List() {
    static std::vector<Canvas*> l;
    return l;
}
uint64_t& Seq() {
    static uint64_t s = 0;
    return s;
}
}  // namespace

void CanvasScaler::Fields(FieldVisitor& v) {
    Field(v, "uiScaleMode", uiScaleMode);
    Field(v, "referenceResolution", referenceResolution);
    Field(v, "screenMatchMode", screenMatchMode);
    Field(v, "turnForPortrait", turnForPortrait);
    Field(v, "matchWidthOrHeight", matchWidthOrHeight);
    Field(v, "scaleFactor", scaleFactor);
    Field(v, "referencePixelsPerUnit", referencePixelsPerUnit);
}

float CanvasScaler::ComputeScaleFactor(float w, float h) const {
    // The fallbacks to 1 here and below matter because the layout divides by the result and the
    // blend takes logarithms.
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1;
    Vector2 ref = referenceResolution;
    if (turnForPortrait && h > w && ref.x > ref.y) ref = {ref.y, ref.x};
    const float sx = w / ref.x, sy = h / ref.y;
    // A 1600 x 900 screen with an 800 x 600 reference gives scales 2 and 1.5: Expand takes 1.5,
    // Shrink takes 2.
    if (screenMatchMode == MatchMode::Expand) return std::min(sx, sy);
    if (screenMatchMode == MatchMode::Shrink) return std::max(sx, sy);
    float m = Mathf::Clamp01(matchWidthOrHeight);
    float lw = std::log2(w / referenceResolution.x);
    float lh = std::log2(h / referenceResolution.y);
    // Blending exponents treats doubling and halving as equal and opposite: scales 2 and 0.5 at m
    // = 0.5 give 1, where a plain average would give 1.25.
    return std::pow(2.0f, lw + (lh - lw) * m);
}

void Canvas::Fields(FieldVisitor& v) {
    Field(v, "renderMode", renderMode);
    Field(v, "worldCamera", worldCamera);
    Field(v, "planeDistance", planeDistance);
    Field(v, "overrideSorting", overrideSorting);
    Field(v, "sortingOrder", sortingOrder);
    Field(v, "sortingLayerName", sortingLayerName);
}

void Canvas::OnEnable() {
    // Zero means no number yet, so a canvas keeps its first one through later disabling and
    // enabling.
    if (_sequence == 0) _sequence = ++Seq();
    List().push_back(this);
    UpdateLayout();
}
void Canvas::OnDisable() { std::erase(List(), this); }

const std::vector<Canvas*>& Canvas::All() { return List(); }

Canvas* FindCanvas(const Transform& t) {
    // Disabled canvases are passed over, so what lies below them belongs to the next enabled
    // canvas further up.
    for (const Transform* p = &t; p; p = p->Parent())
        for (auto& c : p->GetSceneObject().Components())
            if (auto* cv = dynamic_cast<Canvas*>(c.get()); cv && cv->IsAlive() && cv->Enabled())
                return cv;
    return nullptr;
}

bool Canvas::IsRootCanvas() const {
    Transform* p = GetTransform().Parent();
    // Starts at the parent, since a search from the canvas's own transform could find the canvas
    // itself.
    return !p || !FindCanvas(*p);
}

Canvas* Canvas::RootCanvas() {
    Canvas* c = this;
    while (!c->IsRootCanvas()) {
        Canvas* up = FindCanvas(*c->GetTransform().Parent());
        if (!up) break;
        c = up;
    }
    return c;
}

float Canvas::ScaleFactor() const {
    const Canvas* root = const_cast<Canvas*>(this)->RootCanvas();
    return root->_scale;
}

Camera* Canvas::EffectiveCamera() const {
    const Canvas* root = const_cast<Canvas*>(this)->RootCanvas();
    if (root->renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
    if (Camera* c = root->worldCamera.Get()) return c;
    return Camera::Main();
}

int Canvas::SortingLayerIndex() const { return SortingLayers::IndexOf(sortingLayerName); }

Affine2D Canvas::WorldToDevice() const {
    const Canvas* root = const_cast<Canvas*>(this)->RootCanvas();
    // Without a camera this falls through to the overlay mapping, matching the placement
    // UpdateLayout picks in camera mode when it finds none.
    if (root->renderMode != RenderMode::ScreenSpaceOverlay)
        if (Camera* cam = EffectiveCamera()) return cam->WorldToDevice();
    Affine2D m;  // overlay: world units are screen pixels, y up
    m.d = -1;
    m.ty = static_cast<float>(Screen::Height());
    return m;
}

Vector3 Canvas::ScreenToWorld(Vector2 screen) const {
    const Canvas* root = const_cast<Canvas*>(this)->RootCanvas();
    if (root->renderMode != RenderMode::ScreenSpaceOverlay)
        if (Camera* cam = EffectiveCamera()) {
            Vector3 p = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
            // The depth comes from the root, so the point lies on the canvas's plane whatever
            // depth the camera returned.
            p.z = root->GetTransform().Position().z;
            return p;
        }
    return {screen.x, screen.y, 0};
}

void Canvas::UpdateLayout() {
    if (!IsRootCanvas()) return;
    RectTransform* rt = GetSceneObject().GetRectTransform();
    if (!rt) rt = GetSceneObject().MakeRect();
    float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    const CanvasScaler* scaler = GetComponent<CanvasScaler>();
    // Set before the world-space return, so ScaleFactor holds for those canvases too.
    _scale = scaler ? scaler->ComputeScaleFactor(w, h) : 1.0f;
    if (renderMode == RenderMode::WorldSpace) return;  // authored size and place
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0.5f, 0.5f});
    // With scale 2, a 1600 x 900 screen becomes 800 x 450 canvas units; the local scale set below
    // multiplies it back to full size.
    rt->SetSizeDelta({w / _scale, h / _scale});
    rt->SetLocalRotation(0);
    Camera* cam = renderMode == RenderMode::ScreenSpaceCamera ? EffectiveCamera() : nullptr;
    if (cam) {
        // World units per pixel times pixels per canvas unit gives world units per canvas unit.
        float s = cam->UnitsPerPixel() * _scale;
        Vector3 c = cam->GetTransform().Position();
        rt->SetLocalScale({s, s, s});
        rt->SetLocalPosition({c.x, c.y, c.z + planeDistance});
    } else {
        rt->SetLocalScale({_scale, _scale, 1});
        // The pivot is the rectangle's middle, so the screen's centre makes it cover the screen
        // from (0, 0) to (w, h).
        rt->SetLocalPosition({w / 2, h / 2, 0});
    }
}

void Canvas::UpdateAllLayouts() {
    for (Canvas* c : List())
        if (c->IsRootCanvas()) c->UpdateLayout();
}

}  // namespace engine
