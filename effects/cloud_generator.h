#pragma once
// A sky that lets each of its cloud pictures out once, in a random order and at uneven
// intervals, and drifts them all to the left.

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/render/texture.h"

class CloudGenerator : public engine::Component {
public:
    std::vector<std::shared_ptr<engine::Sprite>> _cloud;
    float interval = 3;
    float intervalDelta = 1;
    float speed = 2;  // world units per frame
    float randDeltaY = 0;
    int orderIndex = 8;

    const char* TypeName() const override { return "CloudGenerator"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    const std::vector<engine::Ref<engine::SceneObject>>& Clouds() const { return _clouds; }

private:
    engine::Routine Release();
    engine::Routine Drift();
    std::vector<engine::Ref<engine::SceneObject>> _clouds;
};
