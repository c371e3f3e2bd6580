#include "puzzle/parts_in_view.h"

#include <algorithm>

#include "ads/banner_controller.h"
#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "puzzle/drag_parts.h"
#include "puzzle/game_scene_controller.h"
#include "puzzle/item_obj.h"
#include "puzzle/item_part.h"

namespace {

bool Overlaps(const engine::Rect& a, const engine::Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

// Moves [lo, hi] by the least amount into [min, max]; when it is longer, its low end goes to min
// (or, for the vertical axis, its high end to max: `keepHigh`).
float Into(float lo, float hi, float min, float max, bool keepHigh) {
    if (hi - lo > max - min) return keepHigh ? max - hi : min - lo;
    if (lo < min) return min - lo;
    if (hi > max) return max - hi;
    return 0;
}

}  // namespace

void PartsInView::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_controller", _controller);
    engine::Field(v, "margin", margin);
}

void PartsInView::Start() { _generation = engine::Screen::Generation(); }

engine::Vector2 PartsInView::Correction(const engine::Rect& part, const engine::Rect& view,
                                        const std::vector<engine::Rect>& blocks, float margin) {
    const float left = view.xMin() + margin, right = view.xMax() - margin;
    const float bottom = view.yMin() + margin, top = view.yMax() - margin;
    engine::Vector2 d{Into(part.xMin(), part.xMax(), left, right, false),
                      Into(part.yMin(), part.yMax(), bottom, top, true)};
    // Below whatever it overlaps at the top, as far as the screen allows.
    for (int pass = 0; pass < 2; ++pass)
        for (const engine::Rect& b : blocks) {
            engine::Rect moved{part.x + d.x, part.y + d.y, part.width, part.height};
            engine::Rect grown{b.x - margin, b.y - margin, b.width + 2 * margin, b.height + 2 * margin};
            if (!Overlaps(moved, grown)) continue;
            const float down = grown.yMin() - moved.yMax();
            d.y = std::max(d.y + down, bottom - part.yMin());
        }
    return d;
}

void PartsInView::LateUpdate() {
    // The generation only grows: once it has moved on, the scatter no longer fits the screen.
    if (engine::Screen::Generation() == _generation) return;
    GameSceneController* ctl = _controller.Get();
    ItemObj* item = ctl ? ctl->Item() : nullptr;
    engine::Camera* cam = engine::Camera::Main();
    if (!item || !cam) return;
    const float halfH = cam->orthographicSize, halfW = halfH * cam->Aspect();
    const engine::Vector3 c = cam->GetTransform().Position();
    const engine::Rect view{c.x - halfW, c.y - halfH, 2 * halfW, 2 * halfH};
    std::vector<engine::Rect> blocks;
    if (BannerController* banner = ctl->_banner.Get()) blocks.push_back(banner->AdmobBannerWorldSize());
    if (engine::Button* close = ctl->_closeBtn.Get(); close && close->GetSceneObject().ActiveInHierarchy())
        if (engine::RectTransform* r = close->GetSceneObject().GetRectTransform()) {
            auto k = r->GetWorldCorners();
            blocks.push_back(engine::Rect::MinMax(k[0].x, k[0].y, k[2].x, k[2].y));
        }
    for (ItemPart* p : item->Parts()) {
        engine::SpriteRenderer* sr = p->Sprite();
        DragParts* drag = p->DragPart();
        // Only a part lying in its scattered place: not held, flying or placed.
        if (!sr || !drag || sr->SortingLayerName() != p->startLayer || drag->IsDrag() || drag->moveCorout) continue;
        const engine::Vector2 d = Correction(sr->WorldBounds(), view, blocks, margin);
        if (d.x == 0 && d.y == 0) continue;
        const engine::Vector3 pos = p->GetTransform().Position();
        p->GetTransform().SetPosition({pos.x + d.x, pos.y + d.y, pos.z});
        drag->_startPart = {pos.x + d.x, pos.y + d.y};
    }
}
