/*
 * Turns an object by setting its angle each frame from a clock that restarts every period.
 */
#include "effects/rotation_anim.h"

#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"

void RotationAnim::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "sec", sec);
    engine::Field(v, "_from", _from);
    engine::Field(v, "_to", _to);
}

void RotationAnim::Play(float seconds) {
    sec = seconds;
    _rotation = StartRoutine(Turn());
}

void RotationAnim::Stop() { _rotation.Cancel(); }

engine::Routine RotationAnim::Turn() {
    float t = 0;
    for (;;) {
        t += engine::Time::DeltaTime();
        // A period of zero would divide zero by zero while the game is paused.
        const float k = sec > 0 ? engine::Mathf::Clamp01(t / sec) : 1.0f;
        // With the defaults, a quarter of a second gives 360 - 90 = 270 degrees.
        GetTransform().SetRotation(_from + k * (_to - _from));
        // The overshoot is dropped: at 0.3 s a frame, a 1 s turn takes 1.2 s.
        if (t >= sec) t = 0;
        co_await engine::NextFrame{};
    }
}

void WheelAnim::Start() { Play(sec); }
