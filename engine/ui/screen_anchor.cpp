/*
 * Recomputes the object's place in each LateUpdate, along one of two paths: an object with a
 * RectTransform gets centred anchors and a new anchored position, while a sprite gets a new scale
 * and position. The sprite's scale is derived from the one stored in Awake, not from the current
 * one, so Awake has to come before Place and repeated calls do not compound. Both paths correct
 * the wanted position with ShiftInside before storing it.
 */
#include "engine/ui/screen_anchor.h"

#include <algorithm>

#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"

namespace engine {

void ScreenAnchor::Fields(FieldVisitor& v) {
    Field(v, "anchor", anchor);
    Field(v, "offset", offset);
    Field(v, "referenceShortSide", referenceShortSide);
    Field(v, "tileAcross", tileAcross);
}

void ScreenAnchor::Awake() { _authoredScale = GetTransform().LocalScale(); }

void ScreenAnchor::LateUpdate() { Place(); }

Vector2 ScreenAnchor::ShiftInside(const Rect& r, const Rect& view) {
    auto axis = [](float lo, float hi, float vlo, float vhi) {
        // Too long for the view: the centres are aligned, so 0..12 in a view of 0..10 moves by 5 -
        // 6 = -1 and sticks out equally at both ends.
        if (hi - lo > vhi - vlo) return (vlo + vhi) / 2 - (lo + hi) / 2;
        if (lo < vlo) return vlo - lo;
        if (hi > vhi) return vhi - hi;
        return 0.0f;
    };
    return {axis(r.xMin(), r.xMax(), view.xMin(), view.xMax()), axis(r.yMin(), r.yMax(), view.yMin(), view.yMax())};
}

void ScreenAnchor::Place() {
    if (RectTransform* rt = GetSceneObject().GetRectTransform()) {
        // An interface element: the canvas already sizes it; only its place follows the rule.
        Canvas* canvas = FindCanvas(*rt);
        Canvas* root = canvas ? canvas->RootCanvas() : nullptr;
        const RectTransform* rootRect = root ? root->GetSceneObject().GetRectTransform() : nullptr;
        // The position below is measured from the root canvas's centre, which fits only its direct
        // children; a deeper element, or one without a canvas, is left where it is.
        if (!rootRect || rt->Parent() != &rootRect->GetTransform()) return;
        const Vector2 screen = rootRect->Size();
        const float shortSide = std::min(screen.x, screen.y);
        Vector2 at{(anchor.x - 0.5f) * screen.x + offset.x * shortSide, (anchor.y - 0.5f) * screen.y + offset.y * shortSide};
        const Rect own = rt->GetRect();
        const Vector3 s = rt->LocalScale();
        const Rect drawn = Rect::MinMax(at.x + own.xMin() * s.x, at.y + own.yMin() * s.y, at.x + own.xMax() * s.x, at.y + own.yMax() * s.y);
        at = at + ShiftInside(drawn, Rect{-screen.x / 2, -screen.y / 2, screen.x, screen.y});
        rt->SetAnchorMin({0.5f, 0.5f});
        rt->SetAnchorMax({0.5f, 0.5f});
        rt->SetAnchoredPosition(at);
        return;
    }
    SpriteRenderer* sr = GetComponent<SpriteRenderer>();
    const Camera* cam = Camera::Main();
    // The negated test turns away a not-a-number reference as well as zero and negative ones,
    // before the division by it.
    if (!sr || !sr->sprite || !cam || !(referenceShortSide > 0)) return;
    const float halfH = cam->orthographicSize, halfW = halfH * cam->Aspect();
    const Vector3 c = cam->GetTransform().Position();
    const Rect view{c.x - halfW, c.y - halfH, 2 * halfW, 2 * halfH};
    const float shortSide = 2 * std::min(halfW, halfH);
    float k = shortSide / referenceShortSide;
    const bool tiled = tileAcross && sr->drawMode == SpriteRenderer::DrawMode::Tiled;
    // A row drawn a little wider than the screen, which the shift below then centres on it.
    if (tiled && _authoredScale.x * k > 0) sr->size.x = view.width / (_authoredScale.x * k) + 0.02f;
    const Rect local = sr->LocalBounds();
    // Never larger than the screen.
    const float w = local.width * _authoredScale.x * k, h = local.height * _authoredScale.y * k;
    float fit = 1;
    // A tiled row overruns the sides on purpose, so its width is not tested. Otherwise the
    // stricter ratio wins: 30 by 12 in a view of 20 by 10 gives min(0.67, 0.83) = 0.67.
    if (!tiled && w > view.width) fit = std::min(fit, view.width / w);
    if (h > view.height) fit = std::min(fit, view.height / h);
    k *= fit;
    const Vector3 scale{_authoredScale.x * k, _authoredScale.y * k, _authoredScale.z};
    Vector2 at{view.xMin() + anchor.x * view.width + offset.x * shortSide, view.yMin() + anchor.y * view.height + offset.y * shortSide};
    GetTransform().SetLocalScale(scale);
    const Rect drawn = Rect::MinMax(at.x + local.xMin() * scale.x, at.y + local.yMin() * scale.y, at.x + local.xMax() * scale.x,
                                    at.y + local.yMax() * scale.y);
    at = at + ShiftInside(drawn, view);
    GetTransform().SetLocalPosition({at.x, at.y, GetTransform().LocalPosition().z});
}

}  // namespace engine
