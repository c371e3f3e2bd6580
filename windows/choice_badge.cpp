/*
 * Paints one badge as chosen or not; ChoiceBadge passes in its `Lit()` answer.
 */
#include "windows/choice_badge.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/text.h"

void ShowChoiceBadge(engine::Component& badge, engine::Image* image, bool chosen) {
    static const engine::Color kChosen{1, 1, 1, 1};
    static const engine::Color kOther{0.62f, 0.64f, 0.7f, 1};
    if (image) image->color = chosen ? kChosen : kOther;
    // Looks at direct children only: a Text nested deeper keeps its style, and children without
    // one are skipped.
    for (engine::Transform* child : badge.GetTransform().Children())
        if (auto* t = child->GetSceneObject().GetComponent<engine::Text>())
            t->fontStyle = chosen ? engine::FontStyle::Bold : engine::FontStyle::Normal;
}
