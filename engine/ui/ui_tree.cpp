/*
 * Lists the active sorting groups from bottom to top and walks the graphics of one group, parents
 * before children. Groups picks and sorts the canvases; Walk descends from a group's object with
 * one shared stack of masks that grows and shrinks with the depth. A visitor that wants to keep
 * the masks must copy them.
 */
#include "engine/ui/ui_tree.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"

namespace engine {
namespace {

// A nested canvas follows the mode of its root.
bool IsOverlay(Canvas* c) {
    return c->RootCanvas()->renderMode == Canvas::RenderMode::ScreenSpaceOverlay;
}

std::vector<Canvas*> Groups(bool overlay) {
    std::vector<Canvas*> out;
    for (Canvas* c : Canvas::All())
        if (c->IsActiveAndEnabled() && c->IsSortingGroup() && IsOverlay(c) == overlay) out.push_back(c);
    // The layer decides first, then the order within it, then the sequence number for ties.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        if (a->SortingLayerIndex() != b->SortingLayerIndex())
            return a->SortingLayerIndex() < b->SortingLayerIndex();
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->Sequence() < b->Sequence();
    });
    return out;
}

void Walk(SceneObject& obj, bool isGroupRoot, std::vector<const RectTransform*>& masks,
          const std::function<void(Graphic*, const std::vector<const RectTransform*>&)>& visit) {
    if (!obj.ActiveSelf()) return;
    if (!isGroupRoot) {
        // A nested canvas that overrides sorting is drawn as a group of its own, so its whole
        // branch is left out here.
        if (auto* c = obj.GetComponent<Canvas>(); c && c->Enabled() && c->overrideSorting) return;
    }
    bool mask = false;
    for (auto& comp : obj.Components()) {
        if (!comp || !comp->IsAlive() || !comp->Enabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(comp.get())) visit(g, masks);
        if (dynamic_cast<RectMask2D*>(comp.get())) mask = true;
    }
    // Pushed after the object's own graphics were visited, so a mask cuts its descendants and not
    // itself.
    if (mask && obj.GetRectTransform()) masks.push_back(obj.GetRectTransform());
    // Loops over a copy, so a visit that changes the child list does not upset the iteration.
    for (Transform* child : std::vector<Transform*>(obj.GetTransform().Children()))
        Walk(child->GetSceneObject(), false, masks, visit);
    if (mask && obj.GetRectTransform()) masks.pop_back();
}

}  // namespace

std::vector<Canvas*> OverlayGroups() { return Groups(true); }
std::vector<Canvas*> WorldGroups() { return Groups(false); }

void ForEachGraphic(Canvas* group,
                    const std::function<void(Graphic*, const std::vector<const RectTransform*>&)>& visit) {
    // Filled while climbing, so each ancestor goes in at the front and the outermost ends up
    // first.
    std::vector<const RectTransform*> masks;
    // Masks above the group's own object still cut it.
    for (Transform* p = group->GetTransform().Parent(); p; p = p->Parent())
        if (auto* m = p->GetSceneObject().GetComponent<RectMask2D>(); m && m->Enabled() && p->AsRect())
            masks.insert(masks.begin(), p->AsRect());
    Walk(group->GetSceneObject(), true, masks, visit);
}

}  // namespace engine
