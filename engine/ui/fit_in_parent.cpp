/*
 * Measures the rectangle against its parent in LateUpdate and derives the scale from the one Awake
 * recorded, so shrinking does not compound and the authored scale returns once there is room.
 */
#include "engine/ui/fit_in_parent.h"

#include <algorithm>

#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"
#include "engine/data/fields.h"

namespace engine {

void FitInParent::Fields(FieldVisitor& v) { Field(v, "margin", margin); }

void FitInParent::Awake() { _authoredScale = GetTransform().LocalScale(); }

float FitInParent::FitFactor(Vector2 size, Vector2 room, float margin) {
    if (size.x <= 0 || size.y <= 0) return 1;
    const float fx = (room.x - 2 * margin) / size.x, fy = (room.y - 2 * margin) / size.y;
    // A panel of 800x600 in 700x900 with margin 60 gives 0.725 and 1.3, so 0.725 is used. The
    // lower bound keeps the scale positive when the margins exceed the room.
    return std::clamp(std::min(fx, fy), 0.05f, 1.0f);
}

void FitInParent::LateUpdate() {
    RectTransform* r = GetSceneObject().GetRectTransform();
    const Transform* parent = r ? r->Parent() : nullptr;
    const RectTransform* p = parent ? parent->AsRect() : nullptr;
    if (!r || !p) return;
    const float k = FitFactor(r->Size(), p->Size(), margin);
    r->SetLocalScale({_authoredScale.x * k, _authoredScale.y * k, _authoredScale.z});
}

}  // namespace engine
