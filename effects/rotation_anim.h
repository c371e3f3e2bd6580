#pragma once
// A turn about z that repeats for ever: wheels, windmills, the sun. WheelAnim starts by itself
// when its scene starts.

#include "engine/core/component.h"
#include "engine/core/routine.h"

class RotationAnim : public engine::Component {
public:
    float sec = 1;     // seconds per turn
    float _from = 360;  // degrees
    float _to = 0;

    const char* TypeName() const override { return "RotationAnim"; }
    void Fields(engine::FieldVisitor& v) override;

    // Starts a turning loop with this period. A loop started before and not stopped keeps
    // running beside it: Stop ends only the latest.
    void Play(float seconds);
    void Stop();

private:
    engine::Routine Turn();
    engine::RoutineHandle _rotation;
};

class WheelAnim : public RotationAnim {
public:
    const char* TypeName() const override { return "WheelAnim"; }
    void Start() override;
};
