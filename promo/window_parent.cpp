/*
 * Creates promotion windows, the parental gate among them, under the transform picked by walking
 * from a component to its canvas and on to that canvas's root.
 */
#include "promo/window_parent.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "windows/calcualte_wnd.h"

namespace MoreGames {

engine::Transform* WindowParent(const engine::Component& from) {
    engine::Transform* parent = from.GetTransform().Parent();
    // Both lookups have to succeed; otherwise the result stays the component's own parent, which
    // is null for a top-level object.
    if (engine::Canvas* c = engine::FindCanvas(from.GetTransform()))
        if (engine::Canvas* root = c->RootCanvas()) parent = &root->GetTransform();
    return parent;
}

Calculator::CalcualteWnd* OpenGate(const std::shared_ptr<engine::Template>& gate, const engine::Component& from,
                                   const char* who) {
    auto* wnd = engine::Instantiate<Calculator::CalcualteWnd>(gate, WindowParent(from));
    if (!wnd) engine::Log::Error(who, " has no parental gate to open");
    return wnd;
}

}  // namespace MoreGames
