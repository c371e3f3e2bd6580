#pragma once
// A picture that pulses between opaque and a minimum transparency for ever, from when it is
// created or, with an EndAnim set, from when that animation ends.

#include "effects/end_anim.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/sprite_renderer.h"

class TransparentAnim : public engine::Component {
public:
    engine::Ref<EndAnim> _endAnim;
    float _secAnimMin = 2;
    float _secAnimMax = 2;
    float _minTransparent = 0;

    const char* TypeName() const override { return "TransparentAnim"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;
    void OnEndAnim();

private:
    void StartPulse();
    engine::Routine Pulse();
    engine::Ref<engine::SpriteRenderer> _renderer;
    engine::Ref<EndAnim> _subscribed;
    engine::RoutineHandle _pulse;
};
