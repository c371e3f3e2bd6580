#pragma once
// The finishing animation of a puzzle item: until the item is finished its animator is off,
// the "before" objects are shown and the "after" objects hidden; Play swaps them and lets the
// animator run. The balloon, boat, hang-glider and ship items also start a drifting cloud strip.

#include <vector>

#include "effects/cloud_part_anim.h"
#include "effects/i_item_anim.h"
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace Animation {

class DefaultAnim : public engine::Component, public IItemAnim {
public:
    engine::Ref<engine::Animator> _animator;
    std::vector<engine::Ref<engine::SceneObject>> _hideObjects;  // shown until Play
    std::vector<engine::Ref<engine::SceneObject>> _showObjects;  // hidden until Play

    const char* TypeName() const override { return "DefaultAnim"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Play() override;
};

class BalloonAnim : public DefaultAnim {
public:
    CloudPartAnim _cloudPartAnim;
    const char* TypeName() const override { return "BalloonAnim"; }
    void Fields(engine::FieldVisitor& v) override;
    void Play() override;
};

class BoatAnim : public DefaultAnim {
public:
    CloudPartAnim _cloudPartAnim;
    const char* TypeName() const override { return "BoatAnim"; }
    void Fields(engine::FieldVisitor& v) override;
    void Play() override;
};

class HandGliderAnim : public DefaultAnim {
public:
    CloudPartAnim _cloudPartAnim;
    const char* TypeName() const override { return "HandGliderAnim"; }
    void Fields(engine::FieldVisitor& v) override;
    void Play() override;
};

class ShipAnim : public DefaultAnim {
public:
    CloudPartAnim _cloudPartAnim;
    const char* TypeName() const override { return "ShipAnim"; }
    void Fields(engine::FieldVisitor& v) override;
    void Play() override;
};

}  // namespace Animation
