#include "cars/end_animation_listerner.h"

#include <algorithm>

#include "engine/core/scene_object.h"

void EndAnimationListerner::addEvent(animationListerner val) {
    if (!list) list.emplace();
    list->push_back(std::move(val));
}

void EndAnimationListerner::stateAnimation(const std::string& nameState) {
    if (!list) return;
    // A callback may register further listeners: call from a copy, then drop the one-shots
    // of this name that were there when the event came.
    std::vector<animationListerner> now = *list;
    for (const animationListerner& l : now)
        if (l.nameState == nameState && l.callback && l.callback.TargetAlive()) l.callback(&GetSceneObject());
    size_t seen = now.size();
    std::vector<animationListerner> kept;
    for (size_t i = 0; i < list->size(); ++i) {
        const animationListerner& l = (*list)[i];
        if (i < seen && l.nameState == nameState && l.type == eventsType::oneShot) continue;
        kept.push_back(l);
    }
    *list = std::move(kept);
}
