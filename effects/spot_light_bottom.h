#pragma once
// Two spotlights pinned just outside the bottom corners of the screen, whatever its shape.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/sprite_renderer.h"

class SpotLightBottom : public engine::Component {
public:
    engine::Ref<engine::SpriteRenderer> _spotL;
    engine::Ref<engine::SpriteRenderer> _spotR;

    const char* TypeName() const override { return "SpotLightBottom"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
};
