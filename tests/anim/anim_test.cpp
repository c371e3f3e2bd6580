/*
 * Runs hand-written animation controllers and particle settings through the engine for known
 * lengths of time and compares poses, events and particle counts with values worked out from the
 * data. The animator tests share a fixture that mounts one controller as JSON, builds an object
 * with two animated children and lets a listener on that object record the events. The particle
 * tests need no such setup and step a single system directly. Registration of components and event
 * handlers has to come before the controller is loaded and played.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/data/resource_store.h"
#include "engine/render/render_module.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/test_runner.h"

using namespace engine;

namespace {

// Receives animation events. An event finds it through the handler name registered in SetUp, and
// only if it sits on the animator's own object.
struct Listener : Component {
    std::vector<std::string> heard;
    void stateAnimation(const std::string& name) { heard.push_back(name); }
};

// Keys are pairs of time in seconds and value. The state open lasts 2 seconds and leaves for done
// at its end (exitTime 1), while the trigger tryOpen leads to knock, which lasts half a second
// before it too goes on to done.
const char* kController = R"({"$type": "AnimatorController", "defaultState": "open",
  "states": [
    {"name": "open", "speed": 1, "loop": false, "clipData": {"length": 2,
      "curves": [{"path": "Lid", "property": "position.y", "keys": [[0, 0], [1, 10], [2, 10]]},
                 {"path": "Lid", "property": "alpha", "keys": [[0, 1], [2, 0]]},
                 {"path": "Car", "property": "active", "keys": [[0, 0], [1.5, 1]]}],
      "events": [{"time": 0.5, "function": "stateAnimation", "argument": "half"},
                 {"time": 1.9, "function": "stateAnimation", "argument": "end"}]}},
    {"name": "done", "loop": true, "clipData": {"length": 1,
      "events": [{"time": 0.25, "function": "stateAnimation", "argument": "tick"}]}},
    {"name": "knock", "clipData": {"length": 0.5}}],
  "transitions": [{"from": "open", "to": "done", "exitTime": 1},
                  {"from": "*", "to": "knock", "trigger": "tryOpen"},
                  {"from": "knock", "to": "done", "exitTime": 1}]})";

class Animators : public ::testing::Test {
protected:
    void SetUp() override {
        InstallRenderModule();
        RegisterAnimatorComponents();
        AnimationEventHandlers::Register<Listener>("stateAnimation", &Listener::stateAnimation);
        ResourceStore::Mount("Anim/Gift", "json", kController);
        root = SceneObject::Create("Gift");
        lid = SceneObject::Create("Lid", &root->GetTransform());
        lid->AddComponent<SpriteRenderer>();
        car = SceneObject::Create("Car", &root->GetTransform());
        listener = root->AddComponent<Listener>();
        anim = root->AddComponent<Animator>();
        anim->controller = ResourceStore::Load<AnimatorController>("Anim/Gift");
        // The animator was added, and so enabled, before it had a controller. Switching it off and
        // on makes it start again with one.
        anim->SetEnabled(false);
        anim->SetEnabled(true);  // picks up the controller like a freshly loaded one
    }
    TestRunner runner;
    SceneObject *root, *lid, *car;
    Listener* listener;
    Animator* anim;
};

TEST_F(Animators, FrozenAtSpeedZeroShowsTheKeyframeAtEachNormalisedTime) {
    // At speed zero a frame applies the pose without moving time on, so the values can be compared
    // exactly with the keys.
    anim->speed = 0;
    struct Case {
        float normalized, y, alpha;
        bool carActive;
    };
    // The times are shares of the 2 second clip. At 0.25 the clip stands at 0.5 s, so y is halfway
    // from 0 to 10 and alpha has dropped to 0.75. At 0.8 it stands at 1.6 s, past the key at 1.5 s
    // that switches Car on.
    for (Case c : {Case{0, 0, 1, false}, Case{0.25f, 5, 0.75f, false}, Case{0.5f, 10, 0.5f, false},
                   Case{0.8f, 10, 0.2f, true}}) {
        anim->Play("open", 0, c.normalized);
        runner.Frame();
        EXPECT_FLOAT_EQ(lid->GetTransform().LocalPosition().y, c.y) << c.normalized;
        EXPECT_NEAR(lid->GetComponent<SpriteRenderer>()->color.a, c.alpha, 1e-5);
        EXPECT_EQ(car->ActiveSelf(), c.carActive);
        EXPECT_EQ(anim->CurrentState(), "open");
    }
    EXPECT_TRUE(listener->heard.empty());  // jumps fire no events
}

TEST_F(Animators, EventsFireOncePerPassAndStatesMoveOn) {
    // One second passes the event at 0.5 s but not the one at 1.9 s.
    runner.RunFor(1.0f, 0.1f);
    EXPECT_EQ(listener->heard, std::vector<std::string>{"half"});
    // This reaches about 2.05 s, beyond the event at 1.9 s and the end at 2 s, but short of the
    // first tick 0.25 s into the next state.
    runner.RunFor(1.05f, 0.1f);  // past the end: into the looping state
    EXPECT_EQ(anim->CurrentState(), "done");
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"half", "end"}));
    // The looping state now stands near 2.05 s, so the ticks at 0.25 and 1.25 s have fired and the
    // one at 2.25 s has not.
    runner.RunFor(2.0f, 0.1f);  // two loops of the second state
    EXPECT_EQ(std::count(listener->heard.begin(), listener->heard.end(), "tick"), 2);
}

TEST_F(Animators, TriggersMoveStatesAndAreConsumed) {
    runner.Frame(0.1f);
    anim->SetTrigger("tryOpen");
    runner.Frame(0.1f);
    EXPECT_EQ(anim->CurrentState(), "knock");
    // Knock ends after 0.5 s. Were the trigger still set, the transition from any state would pull
    // the animator back into knock.
    runner.RunFor(0.6f, 0.1f);
    EXPECT_EQ(anim->CurrentState(), "done");  // the trigger was used up
}

// Two different failures: the first event names a handler that was never registered, the second a
// registered one whose component is not on this object.
TEST_F(Animators, AnEventNobodyHandlesIsAnError) {
    ResourceStore::Mount("Anim/Odd", "json", R"({"$type": "AnimatorController", "defaultState": "a",
        "states": [{"name": "a", "clipData": {"length": 1,
          "events": [{"time": 0.1, "function": "noSuchHandler"}, {"time": 0.2, "function": "stateAnimation"}]}}]})");
    auto* other = SceneObject::Create("Other")->AddComponent<Animator>();
    other->controller = ResourceStore::Load<AnimatorController>("Anim/Odd");
    other->SetEnabled(false);
    other->SetEnabled(true);
    LogCapture log;
    runner.RunFor(0.5f, 0.1f);
    EXPECT_TRUE(log.Contains("noSuchHandler"));
    EXPECT_TRUE(log.Contains("has no receiver"));  // registered, but nothing on that object
}

TEST(Particles, BurstColoursComeOnlyFromTheGradientKeys) {
    TestRunner runner;
    Random::Seed(5);
    auto* ps = SceneObject::Create("burst")->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    Color a{1, 0, 0, 1}, b{0, 0, 1, 1};
    ps->startColorMode = ParticleSystem::ColorMode::RandomFromGradient;
    // Fixed mode takes a key's colour as it is and does not blend, so each particle must equal a
    // or b exactly.
    ps->startGradient.mode = Gradient::Mode::Fixed;
    ps->startGradient.colorKeys = {{a, 0.5f}, {b, 1.0f}};
    ps->startGradient.alphaKeys = {{1, 0.5f}, {1, 1.0f}};
    ps->bursts = {{0, 200}};
    ps->startLifetime = {1, 1};
    ps->Play();
    // The burst at time zero is emitted by Play itself, before any simulation step.
    ASSERT_EQ(ps->ParticleCount(), 200u);
    int reds = 0, blues = 0;
    for (auto& p : ps->Particles()) {
        ASSERT_TRUE(p.color == a || p.color == b);
        (p.color == a ? reds : blues)++;
    }
    // The keys split the gradient in half, so about 100 of each are expected. The bound of 50
    // leaves wide room for chance, and the fixed seed keeps the result repeatable.
    EXPECT_GT(reds, 50);
    EXPECT_GT(blues, 50);
}

TEST(Particles, LifetimeDurationAndLooping) {
    TestRunner runner;
    auto* ps = SceneObject::Create("p")->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->duration = 1;
    ps->bursts = {{0, 5}, {0.5f, 5}};
    ps->startLifetime = {0.3f, 0.3f};
    ps->gravity = 10;
    ps->Play();
    EXPECT_FLOAT_EQ(ps->PlayTime(), 0);
    ps->Simulate(0.2f);
    EXPECT_EQ(ps->ParticleCount(), 5u);
    ps->Simulate(0.2f);  // the first five are gone, none new yet
    EXPECT_EQ(ps->ParticleCount(), 0u);
    EXPECT_TRUE(ps->IsPlaying());
    // The time is now 0.6 s, so the burst at 0.5 s is out and its particles are 0.1 s old.
    ps->Simulate(0.2f);
    EXPECT_EQ(ps->ParticleCount(), 5u);
    // At 1.6 s the duration of 1 s is over and the last particles, born at 0.5 s, died at 0.8 s.
    ps->Simulate(1.0f);
    EXPECT_FALSE(ps->IsPlaying());  // not looping: done after its duration and lifetimes
    ps->loop = true;
    ps->Play();
    ps->Simulate(1.25f);
    // Playing again starts from zero, and 1.25 s wraps round the duration of 1 s to 0.25 s.
    EXPECT_NEAR(ps->PlayTime(), 0.25f, 1e-5);
    EXPECT_TRUE(ps->IsEmitting());
}

}  // namespace
