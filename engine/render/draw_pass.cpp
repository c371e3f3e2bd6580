/*
 * Turns the scene into one ordered run of device calls. World renderers and camera canvases are
 * merged into a single sorted list, so they can interleave; overlay canvases follow. Renderers
 * share one batch while each canvas gets its own, so a batch is flushed wherever another batch or
 * a clip change comes next. Layouts are updated first, because the clips and fades are computed
 * from the mask rectangles.
 */
#include "engine/render/draw_pass.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gui.h"
#include "engine/render/overlay.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/ui_tree.h"

namespace engine {
namespace {

// Intersects the device-space bounding boxes of the masks; no masks means no clip at all. Masks
// that don't overlap give an empty rectangle, not a negative one: x ranges 0..100 and 150..200 end
// as 150..150.
std::optional<Rect> ClipOf(const std::vector<const RectTransform*>& masks, const Affine2D& toDevice) {
    if (masks.empty()) return std::nullopt;
    float x0 = -1e9f, y0 = -1e9f, x1 = 1e9f, y1 = 1e9f;
    for (const RectTransform* m : masks) {
        auto c = m->GetWorldCorners();
        float mx0 = 1e9f, my0 = 1e9f, mx1 = -1e9f, my1 = -1e9f;
        for (auto& p : c) {
            Vector3 d = toDevice.Apply(p);
            mx0 = std::min(mx0, d.x);
            mx1 = std::max(mx1, d.x);
            my0 = std::min(my0, d.y);
            my1 = std::max(my1, d.y);
        }
        x0 = std::max(x0, mx0);
        y0 = std::max(y0, my0);
        x1 = std::min(x1, mx1);
        y1 = std::min(y1, my1);
    }
    return Rect::MinMax(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

// The fade of the innermost mask with a soft edge, in device pixels.
std::optional<Batch::Fade> FadeOf(const std::vector<const RectTransform*>& masks, const Affine2D& toDevice) {
    for (auto it = masks.rbegin(); it != masks.rend(); ++it) {
        const RectMask2D* m = (*it)->GetSceneObject().GetComponent<RectMask2D>();
        if (!m || !(m->softness > 0)) continue;
        auto c = (*it)->GetWorldCorners();
        float x0 = 1e9f, x1 = -1e9f;
        for (auto& p : c) {
            const float x = toDevice.Apply(p).x;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
        }
        const float local = (*it)->GetRect().width;
        if (!(local > 0) || !(x1 > x0)) return std::nullopt;
        // Softness is in the mask's own units, so it is scaled to pixels and capped at half the
        // width to keep the two ramps from crossing. A 200-unit mask drawn 100 pixels wide turns
        // softness 20 into 10 pixels, and 150 into 50 rather than 75.
        const float soft = std::min(m->softness * (x1 - x0) / local, (x1 - x0) / 2);
        return Batch::Fade{x0, x0 + soft, x1 - soft, x1};
    }
    return std::nullopt;
}

void DrawGroup(RenderDevice* device, Canvas* group) {
    Affine2D toDevice = group->WorldToDevice();
    Batch batch(device, toDevice);
    std::optional<Rect> current;
    ForEachGraphic(group, [&](Graphic* g, const std::vector<const RectTransform*>& masks) {
        if (!g->IsActiveAndEnabled()) return;
        std::optional<Rect> clip = ClipOf(masks, toDevice);
        // What is already batched belongs to the old clip, so it must be flushed before the device
        // gets the new one.
        if (clip != current) {
            batch.Flush();
            device->SetClip(clip);
            current = clip;
        }
        batch.SetFade(FadeOf(masks, toDevice));
        g->Draw(batch);
    });
    batch.Flush();
    if (current) device->SetClip(std::nullopt);
}

struct Item {
    int layer;
    int order;
    uint64_t seq;
    Renderer* renderer;
    Canvas* canvas;
};

}  // namespace

void DrawPass::DrawScene(RenderDevice* device) {
    if (!device) return;
    Canvas::UpdateAllLayouts();
    Camera* cam = Camera::Main();
    device->SetClip(std::nullopt);
    device->Clear(cam ? cam->backgroundColor : Color::Black());

    std::vector<Item> items;
    if (cam) {
        for (Renderer* r : Renderer::Enabled())
            if (r->DrawnInWorldPass() && r->IsActiveAndEnabled())
                items.push_back({r->SortingLayerIndex(), r->sortingOrder, r->Sequence(), r, nullptr});
        for (Canvas* c : WorldGroups())
            items.push_back({c->SortingLayerIndex(), c->sortingOrder, c->Sequence(), nullptr, c});
    }
    // Layer outranks order: layer 0 with order 5 is drawn before layer 1 with order -3. The
    // sequence number settles ties.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.seq < b.seq;
    });
    if (cam) {
        Batch batch(device, cam->WorldToDevice());
        for (const Item& it : items) {
            if (it.renderer) {
                it.renderer->Draw(batch);
            } else {
                // Renderers sorted before this canvas must reach the device first, or they would
                // cover it.
                batch.Flush();
                DrawGroup(device, it.canvas);
            }
        }
    }
    for (Canvas* c : OverlayGroups()) DrawGroup(device, c);
}

void DrawPass::Run(RenderDevice* device) {
    DrawScene(device);
    GUI::BeginPass(device);
    World::RunOnGUI();
    DrawOverlays(device);
    GUI::EndPass();
}

}  // namespace engine
