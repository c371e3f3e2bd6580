/*
 * Records the authored scale, position and size once in Awake, then rebuilds the grown geometry
 * from those records in LateUpdate, so the factor does not compound from frame to frame. An object
 * with a rect transform is sized against its root canvas; any other is scaled as a sprite against
 * the main camera's orthographic view. Both paths share CoverFactor and AnchorShift. Since
 * LateUpdate rewrites the geometry from the records, a size or vertical position set by other code
 * after Awake does not last.
 */
#include "engine/ui/cover_screen.h"

#include <algorithm>

#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"

namespace engine {

void CoverScreen::Fields(FieldVisitor& v) { Field(v, "anchorY", anchorY); }

void CoverScreen::Awake() {
    _authoredScale = GetTransform().LocalScale();
    _authoredPosition = GetTransform().LocalPosition();
    if (RectTransform* r = GetSceneObject().GetRectTransform()) {
        _authoredSize = r->SizeDelta();
        _authoredAnchored = r->AnchoredPosition();
    }
}

float CoverScreen::CoverFactor(Vector2 size, Vector2 view) {
    if (size.x <= 0 || size.y <= 0) return 1;
    // The larger ratio wins, so both sides are covered: 1920x1080 on a 2400x1080 view gives max(1,
    // 1.25, 1) = 1.25, and the grown height of 1350 overhangs by 270.
    return std::max({1.0f, view.x / size.x, view.y / size.y});
}

float CoverScreen::CentreOn(Vector2 canvas) const {
    const float f = FactorOn(canvas);
    // With anchorY 0, a canvas 1080 high and a grown height of 1350, the shift is -0.5 * -270 =
    // 135.
    return _authoredAnchored.y * f + AnchorShift(anchorY, canvas.y, _authoredSize.y * f);
}

void CoverScreen::LateUpdate() {
    if (RectTransform* r = GetSceneObject().GetRectTransform()) {
        Canvas* canvas = FindCanvas(*r);
        Canvas* root = canvas ? canvas->RootCanvas() : nullptr;
        const RectTransform* rootRect = root ? root->GetSceneObject().GetRectTransform() : nullptr;
        if (!rootRect) return;
        _factor = CoverFactor(_authoredSize, rootRect->Size());
        r->SetSizeDelta(_authoredSize * _factor);
        r->SetAnchoredPosition({_authoredAnchored.x, CentreOn(rootRect->Size())});
        return;
    }
    const SpriteRenderer* sr = GetComponent<SpriteRenderer>();
    const Camera* cam = Camera::Main();
    if (!sr || !sr->sprite || !cam || sr->sprite->PixelsPerUnit() <= 0) return;
    const Vector2 size{sr->sprite->GetRect().width / sr->sprite->PixelsPerUnit() * _authoredScale.x,
                       sr->sprite->GetRect().height / sr->sprite->PixelsPerUnit() * _authoredScale.y};
    const float halfH = cam->orthographicSize;
    // orthographicSize is half the view's height: 5 at aspect 1.6 gives a view of 16 by 10.
    const Vector2 view{2 * halfH * cam->Aspect(), 2 * halfH};
    _factor = CoverFactor(size, view);
    GetTransform().SetLocalScale({_authoredScale.x * _factor, _authoredScale.y * _factor, _authoredScale.z});
    // Grown about the camera's centre, so what stood there stays there, then moved up or down
    // to keep its anchor line.
    const Vector3 c = cam->GetTransform().Position();
    GetTransform().SetLocalPosition({c.x + (_authoredPosition.x - c.x) * _factor,
                                     c.y + (_authoredPosition.y - c.y) * _factor + AnchorShift(anchorY, view.y, size.y * _factor),
                                     _authoredPosition.z});
}

}  // namespace engine
