#pragma once
// The test scene's own small components: a sprite that follows the finger and a button that
// counts its taps. They stay until the game's scenes replace the test scene.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/input/pointer_events.h"

namespace engine {
class Image;
}

namespace app {

class DemoDraggable final : public engine::Component,
                            public engine::PointerDownHandler,
                            public engine::DragHandler,
                            public engine::PointerUpHandler {
public:
    const char* TypeName() const override { return "DemoDraggable"; }
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;

private:
    engine::Vector2 _offset;
};

class DemoTapCounter final : public engine::Component {
public:
    const char* TypeName() const override { return "DemoTapCounter"; }
    void Start() override;
    int taps = 0;
};

void RegisterDemoComponents();

}  // namespace app
