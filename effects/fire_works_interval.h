#pragma once
// Fireworks that go off one after another, round and round, at a steady beat.

#include <vector>

#include "engine/anim/particle_system.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

class FireWorksInterval : public engine::Component {
public:
    std::vector<engine::Ref<engine::ParticleSystem>> _particles;
    float _indervalSec = 0;

    const char* TypeName() const override { return "FireWorksInterval"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

private:
    engine::Routine Fire();
};
