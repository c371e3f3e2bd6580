#pragma once
// A palm whose coconuts start falling when its own animation says so.

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

class PalmPartAnim : public engine::Component {
public:
    engine::Ref<engine::Animator> _playCocos;

    const char* TypeName() const override { return "PalmPartAnim"; }
    void Fields(engine::FieldVisitor& v) override;
    void PlayCocos();
    // The animation event of that name.
    void PlayCocosEvent(const std::string& argument);
};
