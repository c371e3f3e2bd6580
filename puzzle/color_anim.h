#pragma once
// The pulsing tint of a focused part lying in its scatter area.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/sprite_renderer.h"

class ColorAnim : public engine::Component {
public:
    engine::Ref<engine::SpriteRenderer> _sprite;
    engine::Color _fromColor = engine::Color::White();
    engine::Color _ToColorColor = engine::Color::White();
    float _sec = 0.5f;
    engine::RoutineHandle _colorAnim;

    const char* TypeName() const override { return "ColorAnim"; }
    void Fields(engine::FieldVisitor& v) override;
    void PlayAnim();
    void StopAnim();

private:
    engine::Routine Flash();
};
