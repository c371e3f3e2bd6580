/*
 * Recomputes the button's place in every LateUpdate from the position Awake recorded. The band and
 * the button's corners are both turned into screen pixels, Drop compares them, and the result is
 * converted back to canvas units. Nothing carries over between frames, so a resized window is
 * followed.
 */
#include "cars/clear_of_band.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"

void ClearOfBand::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_backdrop", _backdrop);
    engine::Field(v, "_bandTop", _bandTop);
    engine::Field(v, "_bandBottom", _bandBottom);
    engine::Field(v, "_margin", _margin);
}

void ClearOfBand::Awake() {
    if (engine::RectTransform* r = GetSceneObject().GetRectTransform()) {
        _home = r->AnchoredPosition();
        _hasHome = true;
    }
}

// Touching the margin counts as clear. A button at [500, 560] under a band at [540, 600] with
// margin 10 drops 560 - 530 = 30, to [470, 530].
float ClearOfBand::Drop(float y0, float y1, float b0, float b1, float margin) {
    if (y1 <= b0 - margin || y0 >= b1 + margin) return 0;
    return y1 - (b0 - margin);
}

bool ClearOfBand::BandOnScreen(float& bottom, float& top) const {
    const engine::SpriteRenderer* bg = _backdrop.Get();
    const engine::Camera* cam = engine::Camera::Main();
    if (!bg || !cam) return false;
    const engine::Rect b = bg->WorldBounds();
    if (b.height <= 0) return false;
    // Shares run downwards but y runs up, hence 1 - share.
    const float worldTop = b.y + b.height * (1 - _bandTop);
    const float worldBottom = b.y + b.height * (1 - _bandBottom);
    top = cam->WorldToScreenPoint({0, worldTop, 0}).y;
    bottom = cam->WorldToScreenPoint({0, worldBottom, 0}).y;
    return true;
}

void ClearOfBand::LateUpdate() {
    engine::RectTransform* r = GetSceneObject().GetRectTransform();
    const engine::Camera* cam = engine::Camera::Main();
    if (!r || !cam || !_hasHome) return;
    // Measured from home, or last frame's drop would make the button look clear and send it back
    // up.
    r->SetAnchoredPosition(_home);
    float b0 = 0, b1 = 0;
    if (!BandOnScreen(b0, b1)) return;
    const auto c = r->GetWorldCorners();
    const float y0 = cam->WorldToScreenPoint(c[0]).y, y1 = cam->WorldToScreenPoint(c[2]).y;
    const float units = r->Size().y;
    if (units <= 0 || y1 <= y0) return;
    // A button of 60 units covering 120 pixels gives 2, so a drop of 50 pixels becomes 25 units.
    const float pixelsPerUnit = (y1 - y0) / units;
    const float drop = Drop(y0, y1, b0, b1, _margin * pixelsPerUnit);
    if (drop > 0) r->SetAnchoredPosition({_home.x, _home.y - drop / pixelsPerUnit});
}
