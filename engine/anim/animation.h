#pragma once
// Authored animations. A clip animates child objects named by path (relative to the animator's
// object; "" is the object itself): position, rotation about z, scale, colour and alpha of the
// object's sprite renderer or user-interface graphic, and the active flag; and it fires named
// events at times. A controller holds the states (a clip, a speed, looping or not) and the
// transitions between them (on a named trigger, or when a state reaches its end).
//
//   {"$type": "AnimationClip", "length": 1.5,
//    "curves": [{"path": "Lid", "property": "position.y", "keys": [[0, 0], [0.5, 1.2]]},
//               {"path": "", "property": "alpha", "keys": [[0, 0], [1, 1]]},
//               {"path": "Car", "property": "active", "keys": [[0, 0], [1.2, 1]]}],
//    "events": [{"time": 1.2, "function": "stateAnimation", "argument": "OpenPrize"}]}
//
//   {"$type": "AnimatorController", "defaultState": "fly",
//    "states": [{"name": "fly", "clip": "Anim/GiftFly", "speed": 1, "loop": false}, ...],
//    "transitions": [{"from": "fly", "to": "frame", "exitTime": 1},
//                    {"from": "idle", "to": "knock", "trigger": "tryOpen"}]}
//
// Properties: position.x/y/z, rotation, scale.x/y/z, color.r/g/b/a, alpha, active. Values
// between keys are linear, the active flag steps.

#include <memory>
#include <string>
#include <vector>

#include "engine/data/field_visitor.h"

namespace engine {

struct AnimationCurve {
    std::string path;
    std::string property;
    std::vector<std::vector<float>> keys;  // [time, value] pairs, sorted by time
    void Fields(FieldVisitor& v);
    float Evaluate(float t) const;
};

struct AnimationEvent {
    float time = 0;
    std::string function;
    std::string argument;
    void Fields(FieldVisitor& v);
};

struct AnimationClip {
    float length = 1;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;
    void Fields(FieldVisitor& v);
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;  // a clip file, or
    AnimationClip clipData;               // a clip written inline
    float speed = 1;
    bool loop = false;
    void Fields(FieldVisitor& v);
    const AnimationClip& Clip() const { return clip ? *clip : clipData; }
};

struct AnimatorTransition {
    std::string from;  // "" or "*": from any state
    std::string to;
    std::string trigger;    // fires on this trigger, or
    float exitTime = -1;    // when the state reaches this normalised time (1: its end)
    void Fields(FieldVisitor& v);
};

struct AnimatorController {
    std::string defaultState;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    void Fields(FieldVisitor& v);
    const AnimatorState* Find(const std::string& name) const;
};

void RegisterAnimationAssets();

}  // namespace engine
