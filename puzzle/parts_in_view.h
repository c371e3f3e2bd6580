#pragma once
// On a desktop the window can change shape in the middle of a puzzle (dragged to another size,
// or F11). The parts were laid out for the shape the scene started with, so a part at a side
// could end up out of sight, under the banner or on top of another. Once the screen has changed
// shape, the item lays its parts out again by the same rules as at the start: scattered parts
// move to their new places, placed ones stay on their outlines.

#include "engine/core/component.h"
#include "engine/core/object.h"

class GameSceneController;

class PartsInView : public engine::Component {
public:
    engine::Ref<GameSceneController> _controller;

    const char* TypeName() const override { return "PartsInView"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void LateUpdate() override;

private:
    unsigned _generation = 0;  // the screen's shape the item was last laid out for
};
