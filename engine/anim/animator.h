#pragma once
// Plays an AnimatorController on its object. Event handlers are registered per component type:
//   AnimationEventHandlers::Register<EndAnimationListerner>("stateAnimation",
//                                                           &EndAnimationListerner::stateAnimation);
// An event calls that method, with the event's text argument, on every component of the
// animator's object that has it. An event whose name nobody registered, or that no component of
// the object answers, is an error in the log.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {

class SceneObject;

class AnimationEventHandlers {
public:
    template <class T>
    static void Register(const std::string& function, void (T::*method)(const std::string&)) {
        Add(function, [method](Component* c, const std::string& arg) {
            if (auto* t = dynamic_cast<T*>(c)) {
                (t->*method)(arg);
                return true;
            }
            return false;
        });
    }
    // Calls the handlers on obj's components. False (and an error in the log) when nothing
    // answered.
    static bool Dispatch(SceneObject& obj, const std::string& function, const std::string& arg);

private:
    static void Add(const std::string& function, std::function<bool(Component*, const std::string&)> call);
};

class Animator final : public Component {
public:
    std::shared_ptr<AnimatorController> controller;
    float speed = 1;

    const char* TypeName() const override { return "Animator"; }
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void Update() override;

    // Starts a state at a normalised time (0 its start, 1 its end); the pose follows at once.
    void Play(const std::string& state, int layer = 0, float normalizedTime = 0);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    const std::string& CurrentState() const { return _state; }
    float NormalizedTime() const;
    bool IsInState(const std::string& name) const { return _state == name; }
    // Advances by dt seconds of animation time (Update does this with the frame's time).
    void Step(float dt);

private:
    struct Binding {
        const AnimationCurve* curve;
        Ref<SceneObject> target;
    };
    void Enter(const AnimatorState* s, float time);
    void Apply();
    void FireEvents(float from, float to, bool inclusiveFrom);
    bool TryTransitions();

    const AnimatorState* _current = nullptr;
    std::string _state;
    float _time = 0;
    bool _fresh = true;
    std::set<std::string> _triggers;
    std::vector<Binding> _bindings;
};

void RegisterAnimatorComponents();

}  // namespace engine
