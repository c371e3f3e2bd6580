#pragma once
// Opening a window over another: windows stand under the root canvas of their scene, a newer
// one over the older, so a window opened from inside another is created there too.

#include <memory>

#include "engine/core/transform.h"
#include "engine/data/template.h"
#include "engine/ui/canvas.h"

// The transform under which a window opened from `from` stands.
inline engine::Transform* WindowParent(engine::Transform& from) {
    engine::Transform* parent = from.Parent();
    if (engine::Canvas* c = engine::FindCanvas(from))
        if (engine::Canvas* root = c->RootCanvas()) parent = &root->GetTransform();
    return parent;
}

template <class T>
T* OpenWindowOver(engine::Transform& from, const std::shared_ptr<engine::Template>& pref) {
    if (!pref) return nullptr;
    return engine::Instantiate<T>(pref, WindowParent(from));
}
