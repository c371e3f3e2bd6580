/*
 * Pointer events move a sprite, and a button click changes a counter and a colour. A press stores
 * the gap between sprite and finger, each drag adds that gap to the finger's new world position,
 * and the release undoes the press's sorting change. The counter works apart from this, through a
 * click handler subscribed in Start.
 */
#include "app/demo.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/component_registry.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

namespace app {

namespace {
engine::Vector2 FingerWorld(const engine::PointerEventData& e) {
    engine::Camera* cam = engine::Camera::Main();
    // Without a main camera the finger counts as being at the world origin.
    if (!cam) return {};
    engine::Vector3 w = cam->ScreenToWorldPoint({e.position.x, e.position.y, 0});
    return {w.x, w.y};
}
}  // namespace

void DemoDraggable::OnPointerDown(engine::PointerEventData& e) {
    // Keeps the grabbed spot under the finger; without it the sprite's origin would jump there on
    // the first drag.
    _offset = GetTransform().Position().XY() - FingerWorld(e);
    if (auto* r = GetComponent<engine::SpriteRenderer>()) r->sortingOrder += 1;
}

void DemoDraggable::OnDrag(engine::PointerEventData& e) {
    engine::Vector2 p = FingerWorld(e) + _offset;
    GetTransform().SetPosition({p.x, p.y, GetTransform().Position().z});
}

void DemoDraggable::OnPointerUp(engine::PointerEventData&) {
    if (auto* r = GetComponent<engine::SpriteRenderer>()) r->sortingOrder -= 1;
}

void DemoTapCounter::Start() {
    auto* button = GetComponent<engine::Button>();
    if (!button) return;
    button->onClick += engine::Event<>::Handler::Lambda(this, [this] {
        ++taps;
        engine::Log::Info("Test button tapped ", taps, " times");
        // The count is already raised, so tap 1 gives orange, tap 2 blue, and so on.
        if (auto* img = GetComponent<engine::Image>())
            img->color = taps % 2 ? engine::Color{1, 0.55f, 0.2f, 1} : engine::Color{0.3f, 0.75f, 1, 1};
    });
}

void RegisterDemoComponents() {
    engine::ComponentRegistry::Register<DemoDraggable>("DemoDraggable");
    engine::ComponentRegistry::Register<DemoTapCounter>("DemoTapCounter");
}

}  // namespace app
