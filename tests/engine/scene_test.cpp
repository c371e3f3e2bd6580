/*
 * Checks how scenes are loaded and replaced: when a requested load takes place, what is torn down
 * and created in which order, and what survives. The scenes are small functions registered by
 * name, and their Recorder components write life-cycle calls into the shared journal. Start and
 * Load just request a scene; the following Frame carries the request out, so the tests look at the
 * state on both sides of that call.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/core/world.h"
#include "engine/testing/test_runner.h"
#include "test_components.h"

using namespace engine;
using enginetest::Journal;
using enginetest::Recorder;

namespace {

// Takes the first instance; a later duplicate destroys its own object.
struct Keeper : Component {
    // Shared by the whole process, so it outlives a single test and the fixture resets it.
    static inline Ref<Keeper> instance;
    int history = 0;
    void Awake() override {
        if (instance && instance.Get() != this) {
            // Leaves before KeepAcrossLoads, so the duplicate is not marked to survive and
            // instance still names the first object.
            Destroy(&GetSceneObject());
            return;
        }
        instance = this;
        KeepAcrossLoads(&GetSceneObject());
    }
};

class Scenes_ : public ::testing::Test {
protected:
    // The journal and the Keeper instance are static; without clearing them, entries and pointers
    // from an earlier test would show up in the next one.
    void SetUp() override {
        Journal().clear();
        Keeper::instance = nullptr;
        Scenes::Register("A", [] {
            SceneObject::Create("a")->AddComponent<Recorder>();
            SceneObject::Create("keeper")->AddComponent<Keeper>();
        });
        Scenes::Register("B", [] { SceneObject::Create("b")->AddComponent<Recorder>(); });
    }
    TestRunner runner;
};

TEST_F(Scenes_, LoadCompletesAtTheStartOfTheNextFrame) {
    runner.Start("A");
    EXPECT_EQ(Scenes::ActiveName(), "");
    runner.Frame();
    EXPECT_EQ(Scenes::ActiveName(), "A");
    // Drops the entries of the first load, so the list below holds just the change from A to B.
    Journal().clear();

    Scenes::Load("B");
    // Code after the call still runs in the old scene.
    EXPECT_EQ(Scenes::ActiveName(), "A");
    EXPECT_NE(SceneObject::Find("a"), nullptr);
    // Such a short frame brings no fixed step, which would add "b.FixedUpdate" to the expected
    // list.
    runner.Frame(0.001f);
    EXPECT_EQ(Scenes::ActiveName(), "B");
    // The old scene is disabled and destroyed before the new one wakes, and the new objects get
    // their first full update in the same frame.
    std::vector<std::string> expect{"a.OnDisable", "a.OnDestroy", "b.Awake", "b.OnEnable",
                                    "b.Start", "b.Update", "b.LateUpdate"};
    EXPECT_EQ(Journal(), expect);
    EXPECT_EQ(SceneObject::Find("a"), nullptr);
    EXPECT_NE(SceneObject::Find("keeper"), nullptr);  // survives the load
}

TEST_F(Scenes_, ADuplicateArrivingWithAReloadedSceneIsTheOneThatGoes) {
    runner.Start("A");
    runner.Frame();
    Keeper* first = Keeper::instance.Get();
    ASSERT_NE(first, nullptr);
    // Marks this instance; a Keeper created by the reload would have 0 here.
    first->history = 42;
    Scenes::Load("A");
    runner.Frame();
    runner.Frame();
    EXPECT_EQ(Keeper::instance.Get(), first);
    EXPECT_EQ(first->history, 42);
    int keepers = 0;
    // Counting objects shows that the second "keeper" is really gone, which a lookup by name could
    // not tell.
    for (SceneObject* o : World::AllObjects())
        if (o->Name() == "keeper") ++keepers;
    EXPECT_EQ(keepers, 1);
}

TEST_F(Scenes_, UnknownSceneLogsAnErrorAndLoadsNothing) {
    runner.Start("A");
    runner.Frame();
    LogCapture log;
    EXPECT_FALSE(Scenes::Load("Nowhere"));
    // Gives a wrongly queued load the chance to happen before the checks.
    runner.Frame();
    EXPECT_EQ(Scenes::ActiveName(), "A");
    EXPECT_TRUE(log.Contains("Nowhere"));
    EXPECT_NE(SceneObject::Find("a"), nullptr);
}

TEST_F(Scenes_, StartupHooksRunOnceEachAroundTheFirstLoad) {
    std::vector<std::string> order;
    StartupHooks::Register(StartupPhase::AfterSceneLoad, "after1", [&] {
        order.push_back("after1 sees " + Scenes::ActiveName());
        // Scene components are awake, not started yet.
        EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "a.Start"), 0);
    });
    // Registered after "after1" but run before it: the phase decides. No scene is active yet, so
    // the name it sees is empty.
    StartupHooks::Register(StartupPhase::BeforeSceneLoad, "before", [&] {
        order.push_back("before sees " + Scenes::ActiveName());
    });
    StartupHooks::Register(StartupPhase::AfterSceneLoad, "after2", [&] { order.push_back("after2"); });
    runner.Start("A");
    runner.Frame();
    // A second load must not run the hooks again.
    Scenes::Load("B");
    runner.Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"before sees ", "after1 sees A", "after2"}));
}

TEST_F(Scenes_, AnObjectOfTheSceneBeingLeftCannotRedirectTheLoad) {
    Scenes::Register("C", [] {});
    runner.Start("A");
    runner.Frame();
    // This runs while A is being torn down for B, when the load of B is already under way.
    SceneObject::Find("a")->GetComponent<Recorder>()->onDestroy = [](Recorder&) { Scenes::Load("C"); };
    Scenes::Load("B");
    runner.Frame();
    // A load of C queued during the first frame would have completed in this one.
    runner.Frame();
    EXPECT_EQ(Scenes::ActiveName(), "B");
}

TEST_F(Scenes_, TimeSinceSceneLoadRestartsWithEachLoad) {
    runner.Start("A");
    runner.RunFor(1.0f, 0.1f);
    // Ten frames of 0.1 s, but the first one performs the load and counts as zero: 9 x 0.1 = 0.9.
    EXPECT_NEAR(Time::TimeSinceSceneLoad(), 0.9f, 1e-4);
    Scenes::Load("B");
    runner.Frame(0.1f);
    EXPECT_NEAR(Time::TimeSinceSceneLoad(), 0.0f, 1e-4);
}

}  // namespace
