#pragma once
// On a desktop the window can change shape in the middle of a puzzle (dragged to another size,
// or F11). The parts were scattered for the shape the scene started with, so a part lying at a
// side could end up out of sight or under the banner, where a child cannot reach it. Once the
// screen has changed shape, every frame this moves a scattered part that is not wholly in view
// back in, and makes its new place the one it flies back to. A screen that keeps its shape
// changes nothing.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

class GameSceneController;

class PartsInView : public engine::Component {
public:
    engine::Ref<GameSceneController> _controller;
    // World units kept free between a part and the screen's edge or what it must stay clear of.
    float margin = 0.05f;

    const char* TypeName() const override { return "PartsInView"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void LateUpdate() override;

    // How far a part with the world bounds `part` must move to lie inside `view` and below every
    // rectangle of `blocks` it overlaps (the banner and the close button sit at the top). A part
    // that cannot fit is kept at the top-left of what is left.
    static engine::Vector2 Correction(const engine::Rect& part, const engine::Rect& view,
                                      const std::vector<engine::Rect>& blocks, float margin);

private:
    unsigned _generation = 0;  // the screen's shape the scene started with
};
