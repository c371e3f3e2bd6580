#pragma once
// A picture that fades in from transparent after a delay, then reports its end.

#include "effects/end_anim.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/sprite_renderer.h"

class ShowAnim : public EndAnim {
public:
    float _secAnim = 2;
    float _delaySec = 0;

    const char* TypeName() const override { return "ShowAnim"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

private:
    engine::Routine FadeIn();
    engine::Ref<engine::SpriteRenderer> _renderer;
};
