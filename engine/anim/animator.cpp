/*
 * Plays authored clips on an object and its children. Enabling enters the default state; each
 * Update then tries transitions, advances the clock, fires the events it passed, writes the curve
 * values and tries transitions again. State changes go through Enter, which resets the clock and
 * binds the curves to their objects. Events travel by name through one shared handler table to
 * components on the animator's own object. A handler may change the state or destroy the animator
 * in the middle of a step, hence the checks after firing.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/component_registry.h"
#include "engine/data/fields.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/graphic.h"

namespace engine {

// --- assets ----------------------------------------------------------------------------

void AnimationCurve::Fields(FieldVisitor& v) {
    Field(v, "path", path);
    Field(v, "property", property);
    Field(v, "keys", keys);
    if (v.Reading()) {
        // Short keys go before the sort, because the comparison reads the time and Evaluate reads
        // both numbers. The sort is stable, so keys with equal times keep their authored order.
        std::erase_if(keys, [](const std::vector<float>& k) { return k.size() < 2; });
        std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a[0] < b[0]; });
    }
}

// Holds the first value before the first key and the last value after the last key. With keys [0,
// 0] and [0.5, 1.2], t = 0.25 gives 1.2 * 0.25 / 0.5 = 0.6.
float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front()[0]) return keys.front()[1];
    if (t >= keys.back()[0]) return keys.back()[1];
    bool step = property == "active";
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t > keys[i][0]) continue;
        const auto& a = keys[i - 1];
        const auto& b = keys[i];
        // A step curve takes its new value exactly at the key's time, not just after it.
        if (t == b[0]) return b[1];
        if (step || b[0] <= a[0]) return a[1];
        return a[1] + (b[1] - a[1]) * (t - a[0]) / (b[0] - a[0]);
    }
    return keys.back()[1];
}

void AnimationEvent::Fields(FieldVisitor& v) {
    Field(v, "time", time);
    Field(v, "function", function);
    Field(v, "argument", argument);
}

void AnimationClip::Fields(FieldVisitor& v) {
    Field(v, "length", length);
    Field(v, "curves", curves);
    Field(v, "events", events);
    // NormalizedTime divides by the length and the loop in Step subtracts it until the time fits,
    // so a zero length would never let that loop end.
    if (v.Reading() && !(length > 0)) length = 1;
}

void AnimatorState::Fields(FieldVisitor& v) {
    Field(v, "name", name);
    Field(v, "clip", clip);
    Field(v, "clipData", clipData);
    Field(v, "speed", speed);
    Field(v, "loop", loop);
}

void AnimatorTransition::Fields(FieldVisitor& v) {
    Field(v, "from", from);
    Field(v, "to", to);
    Field(v, "trigger", trigger);
    Field(v, "exitTime", exitTime);
}

void AnimatorController::Fields(FieldVisitor& v) {
    Field(v, "defaultState", defaultState);
    Field(v, "states", states);
    Field(v, "transitions", transitions);
}

// The first state of that name wins. The result points into the vector and the animator keeps it,
// so states must not be added or removed while one is playing.
const AnimatorState* AnimatorController::Find(const std::string& name) const {
    for (auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

void RegisterAnimationAssets() {
    ResourceStore::RegisterJsonAsset<AnimationClip>("AnimationClip");
    ResourceStore::RegisterJsonAsset<AnimatorController>("AnimatorController");
}

// --- event handlers ---------------------------------------------------------------------

namespace {
// A static inside a function is built on first use, so registration works whatever the start-up
// order.
std::map<std::string, std::vector<std::function<bool(Component*, const std::string&)>>>& Handlers() {
    static std::map<std::string, std::vector<std::function<bool(Component*, const std::string&)>>> h;
    return h;
}
}  // namespace

void AnimationEventHandlers::Add(const std::string& function,
                                 std::function<bool(Component*, const std::string&)> call) {
    Handlers()[function].push_back(std::move(call));
}

bool AnimationEventHandlers::Dispatch(SceneObject& obj, const std::string& function, const std::string& arg) {
    auto it = Handlers().find(function);
    if (it == Handlers().end()) {
        Log::Error("Animation event '", function, "' on '", obj.Name(),
                   "': no component type has a handler of that name");
        return false;
    }
    // The components are gathered as references first, since a handler may change the object's
    // component list or destroy some of them.
    std::vector<Ref<Component>> comps;
    for (auto& c : obj.Components())
        if (c && c->IsAlive()) comps.emplace_back(c.get());
    bool answered = false;
    for (auto& r : comps) {
        Component* c = r.Get();
        if (!c || !c->Enabled()) continue;
        // A component answers at most once, through the first handler that accepts it, but several
        // components may answer the same event.
        for (auto& h : it->second)
            if (h(c, arg)) {
                answered = true;
                break;
            }
    }
    if (!answered)
        Log::Error("Animation event '", function, "' on '", obj.Name(), "' has no receiver");
    return answered;
}

// --- animator --------------------------------------------------------------------------

void Animator::Fields(FieldVisitor& v) {
    Field(v, "controller", controller);
    Field(v, "speed", speed);
}

void Animator::OnEnable() {
    // Like a freshly bound animator: start again from the default state.
    _triggers.clear();
    if (controller) {
        const AnimatorState* s = controller->Find(controller->defaultState);
        // An unknown default name falls back to the first state in the list.
        if (!s && !controller->states.empty()) s = &controller->states.front();
        if (s) Enter(s, 0);
    }
}

void Animator::Enter(const AnimatorState* s, float time) {
    _current = s;
    _state = s ? s->name : std::string{};
    _time = time;
    // Makes the next firing include its start time; otherwise an event at time 0 would be missed.
    _fresh = true;
    _bindings.clear();
    if (!s) return;
    Transform& root = GetTransform();
    for (const AnimationCurve& c : s->Clip().curves) {
        Transform* t = c.path.empty() ? &root : root.Find(c.path);
        // A missing child costs only its own curve; the rest of the clip still plays.
        if (!t) {
            Log::Warning("Animator on '", Name(), "': no child '", c.path, "' for state '", s->name, "'");
            continue;
        }
        _bindings.push_back({&c, &t->GetSceneObject()});
    }
    // Shows the new state's pose at once instead of after the next step.
    Apply();
}

// Enters a state part way through: 0.5 in a 2 second clip starts at 1 second, and earlier events
// are not fired. The unnamed argument is ignored.
void Animator::Play(const std::string& state, int, float normalizedTime) {
    if (!controller) return;
    const AnimatorState* s = controller->Find(state);
    if (!s) {
        Log::Warning("Animator on '", Name(), "': no state '", state, "'");
        return;
    }
    Enter(s, Mathf::Clamp01(normalizedTime) * s->Clip().length);
}

// A trigger stays set until a transition uses it, it is reset, or the animator is enabled again.
// Setting it twice before then counts once.
void Animator::SetTrigger(const std::string& name) { _triggers.insert(name); }
void Animator::ResetTrigger(const std::string& name) { _triggers.erase(name); }

float Animator::NormalizedTime() const {
    if (!_current) return 0;
    return _time / _current->Clip().length;
}

void Animator::Update() { Step(Time::DeltaTime()); }

void Animator::Step(float dt) {
    if (!_current) return;
    // Tried before the clock moves, so a trigger set since the last step acts now and the new
    // state gets this step's time.
    TryTransitions();
    if (!_current) return;
    float len = _current->Clip().length;
    float advance = dt * speed * _current->speed;
    // At zero or negative speed the clock stands still, but the pose is still written and triggers
    // still work.
    if (advance > 0) {
        float from = _time, to = _time + advance;
        if (_current->loop) {
            // One long step can pass the end several times. With length 1, from 0.9 to 2.2 it
            // fires 0.9 to 1, then 0 to 1, then 0 to 0.2, and ends at 0.2.
            while (to > len) {
                FireEvents(from, len, _fresh);
                if (!_current || !IsAlive()) return;
                _fresh = true;
                from = 0;
                to -= len;
            }
            FireEvents(from, to, _fresh);
            _time = to;
        } else {
            // The clock rests at the end. Later steps then cover an empty span, so an event placed
            // there does not repeat.
            to = std::min(to, len);
            FireEvents(from, to, _fresh);
            _time = to;
        }
        _fresh = false;
    }
    if (!_current || !IsAlive()) return;
    Apply();
    // Tried again so that a state which has just reached its exit time is left in the same step.
    TryTransitions();
}

void Animator::FireEvents(float from, float to, bool inclusiveFrom) {
    const AnimatorState* state = _current;
    std::vector<AnimationEvent> due;
    // The start is normally excluded, because the previous step already fired events at that exact
    // time.
    for (const AnimationEvent& e : state->Clip().events)
        if ((inclusiveFrom ? e.time >= from : e.time > from) && e.time <= to) due.push_back(e);
    std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.time < b.time; });
    Ref<Animator> self = this;
    for (const AnimationEvent& e : due) {
        AnimationEventHandlers::Dispatch(GetSceneObject(), e.function, e.argument);
        // A handler may change the state or destroy the object: stop here then.
        if (!self || _current != state) return;
    }
}

bool Animator::TryTransitions() {
    if (!controller || !_current) return false;
    // List order is priority: the first transition that can fire is taken, and one call enters at
    // most one state.
    for (const AnimatorTransition& t : controller->transitions) {
        if (!t.from.empty() && t.from != "*" && t.from != _state) continue;
        bool go = false;
        if (!t.trigger.empty()) {
            if (_triggers.count(t.trigger)) {
                _triggers.erase(t.trigger);
                go = true;
            }
        } else if (t.exitTime >= 0) {
            // A looping state is never left by exit time, only by a trigger. The small margin
            // absorbs rounding in the division.
            go = !_current->loop ? NormalizedTime() >= t.exitTime - 1e-6f : false;
        }
        if (!go) continue;
        const AnimatorState* next = controller->Find(t.to);
        if (!next) {
            Log::Warning("Animator on '", Name(), "': transition to missing state '", t.to, "'");
            continue;
        }
        Enter(next, 0);
        return true;
    }
    return false;
}

void Animator::Apply() {
    for (const Binding& b : _bindings) {
        SceneObject* obj = b.target.Get();
        if (!obj) continue;
        const AnimationCurve& c = *b.curve;
        float v = c.Evaluate(_time);
        const std::string& p = c.property;
        Transform& t = obj->GetTransform();
        if (p.rfind("position.", 0) == 0) {
            // The whole vector is read and one axis replaced, so separate x and y curves on one
            // object do not undo each other. The letter tested is the one after the dot.
            Vector3 pos = t.LocalPosition();
            (p[9] == 'x' ? pos.x : p[9] == 'y' ? pos.y : pos.z) = v;
            t.SetLocalPosition(pos);
        } else if (p == "rotation") {
            t.SetLocalRotation(v);
        } else if (p.rfind("scale.", 0) == 0) {
            Vector3 s = t.LocalScale();
            (p[6] == 'x' ? s.x : p[6] == 'y' ? s.y : s.z) = v;
            t.SetLocalScale(s);
        } else if (p == "active") {
            obj->SetActive(v > 0.5f);
        } else if (p == "alpha" || p.rfind("color.", 0) == 0) {
            auto set = [&](Color& col) {
                if (p == "alpha" || p == "color.a") col.a = v;
                else if (p == "color.r") col.r = v;
                else if (p == "color.g") col.g = v;
                else if (p == "color.b") col.b = v;
            };
            // An interface graphic is coloured only when the object has no sprite renderer.
            if (auto* sr = obj->GetComponent<SpriteRenderer>()) set(sr->color);
            else if (auto* g = obj->GetComponent<Graphic>()) set(g->color);
        }
    }
}

void RegisterAnimatorComponents() {
    RegisterAnimationAssets();
    ComponentRegistry::Register<Animator>("Animator");
}

}  // namespace engine
