/*
 * Pins the order in which the engine calls component callbacks, and when objects really go away.
 * Recorder components add lines such as "a.Awake" to a shared journal; a test creates or changes
 * objects, advances time through the runner, and compares the journal with the expected lines.
 * Take empties the journal as it reads it, so each comparison covers only what happened since the
 * last one, and a forgotten Take shifts the lines into the next.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/testing/test_runner.h"
#include "test_components.h"

using namespace engine;
using enginetest::Journal;
using enginetest::Recorder;

namespace {

class Lifecycle : public ::testing::Test {
protected:
    // The journal is shared by the tests, so lines of an earlier one are dropped here. The runner
    // member is already built by now, and anything logged while building it goes too.
    void SetUp() override { Journal().clear(); }
    TestRunner runner;
    // The copy is made before the clear; the caller keeps the lines while the shared journal
    // starts again empty.
    std::vector<std::string> Take() {
        auto j = Journal();
        Journal().clear();
        return j;
    }
};

using V = std::vector<std::string>;

TEST_F(Lifecycle, CreateStartUpdateDestroyInFrameOrder) {
    SceneObject* a = SceneObject::Create("a");
    a->AddComponent<Recorder>();
    EXPECT_EQ(Take(), (V{"a.Awake", "a.OnEnable"}));  // at once, before any frame

    runner.Frame(0.02f);  // one fixed step is due in this frame
    EXPECT_EQ(Take(), (V{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));

    Destroy(a);
    EXPECT_EQ(Take(), V{});  // deferred
    // Too short to make another fixed step due, hence no FixedUpdate below. The object marked for
    // destruction still gets its Update and LateUpdate, and goes at the end of the frame.
    runner.Frame(0.001f);
    EXPECT_EQ(Take(), (V{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    runner.Frame();
    EXPECT_EQ(Take(), V{});
}

TEST_F(Lifecycle, ObjectsCreatedDuringStartStartSameFrameDuringUpdateNextFrame) {
    SceneObject* a = SceneObject::Create("a");
    auto* ra = a->AddComponent<Recorder>();
    ra->onStart = [](Recorder&) { SceneObject::Create("b")->AddComponent<Recorder>(); };
    bool made = false;
    ra->onUpdate = [&](Recorder&) {
        // The callback runs again in the second frame; the flag keeps it to a single "c".
        if (made) return;
        made = true;
        SceneObject::Create("c")->AddComponent<Recorder>();
    };
    runner.Frame(0.001f);
    // "b", made in a Start, gets its own Start before the first Update. "c", made in an Update,
    // wakes at once but waits for the next frame for Start, Update and LateUpdate.
    EXPECT_EQ(Take(), (V{"a.Awake", "a.OnEnable", "a.Start", "b.Awake", "b.OnEnable", "b.Start",
                         "a.Update", "c.Awake", "c.OnEnable", "b.Update", "a.LateUpdate",
                         "b.LateUpdate"}));
    runner.Frame(0.001f);
    EXPECT_EQ(Take(), (V{"c.Start", "a.Update", "b.Update", "c.Update", "a.LateUpdate",
                         "b.LateUpdate", "c.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectsWaitForAwakeAndDisabledComponentsGetNoUpdate) {
    SceneObject* parent = SceneObject::Create("p");
    // Set before the component is added, so that AddComponent finds an inactive parent and holds
    // Awake back.
    parent->SetActive(false);
    SceneObject* child = SceneObject::Create("c", &parent->GetTransform());
    auto* rc = child->AddComponent<Recorder>();
    runner.Frame();
    EXPECT_EQ(Take(), V{});
    EXPECT_FALSE(child->ActiveInHierarchy());
    // Activation itself runs Awake and OnEnable down the hierarchy, without waiting for a frame.
    parent->SetActive(true);
    EXPECT_EQ(Take(), (V{"c.Awake", "c.OnEnable"}));
    rc->SetEnabled(false);
    EXPECT_EQ(Take(), V{"c.OnDisable"});
    runner.Frame();
    EXPECT_EQ(Take(), V{});  // no Start while disabled
    // OnEnable runs a second time here, but Start only now for the first time, since the component
    // was disabled before its first frame came.
    rc->SetEnabled(true);
    runner.Frame(0.001f);
    EXPECT_EQ(Take(), (V{"c.OnEnable", "c.Start", "c.Update", "c.LateUpdate"}));
}

TEST_F(Lifecycle, DeferredDestroyKeepsObjectForRestOfFrameAndRefsReadNullAfter) {
    SceneObject* a = SceneObject::Create("a");
    auto* r = a->AddComponent<Recorder>();
    Ref<Recorder> ref = r;
    Ref<SceneObject> objRef = a;
    int destroys = 0;
    r->onDestroy = [&](Recorder&) { ++destroys; };
    runner.Frame();
    Take();
    Destroy(a);
    Destroy(a);  // twice: still one OnDestroy
    // Destroy has only marked the object, so the reference still leads to it until the frame ends.
    EXPECT_TRUE(ref);
    EXPECT_EQ(ref.Get(), r);
    runner.Frame();
    EXPECT_EQ(destroys, 1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(objRef.Get(), nullptr);
}

TEST_F(Lifecycle, DelayedDestroyUsesScaledTime) {
    SceneObject* a = SceneObject::Create("a");
    Ref<SceneObject> ref = a;
    Destroy(a, 1.0f);
    // Nine steps of 0.1 stay short of the delay of 1. The 2 seconds at time scale 0 add nothing,
    // and the last 0.2 brings the scaled total to about 1.1, past the delay.
    runner.RunFor(0.9f, 0.1f);
    EXPECT_TRUE(ref);
    Time::SetTimeScale(0);
    runner.RunFor(2.0f, 0.1f);
    EXPECT_TRUE(ref);
    Time::SetTimeScale(1);
    runner.RunFor(0.2f, 0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DestroyNowRunsCallbacksAtOnceAndIsSafeFromOwnUpdate) {
    SceneObject* a = SceneObject::Create("a");
    SceneObject::Create("child", &a->GetTransform())->AddComponent<Recorder>();
    auto* r = a->AddComponent<Recorder>();
    Ref<Recorder> ref = r;
    // Destroys the object whose Update is running, so the engine has to come back from this call
    // without relying on the component still being there.
    r->onUpdate = [](Recorder& self) { DestroyNow(&self.GetSceneObject()); };
    runner.Frame(0.001f);
    EXPECT_FALSE(ref);
    auto j = Take();
    ASSERT_GE(j.size(), 4u);
    // Compares the last four lines only, as the Awake and Update lines before them are not the
    // subject. Every OnDisable comes before the first OnDestroy, and the parent comes before the
    // child in both.
    EXPECT_EQ(std::vector<std::string>(j.end() - 4, j.end()),
              (V{"a.OnDisable", "child.OnDisable", "a.OnDestroy", "child.OnDestroy"}));
    runner.Frame();
    EXPECT_EQ(World::ObjectCount(), 0u);
}

TEST_F(Lifecycle, FocusReachesOnlyActiveObjects) {
    SceneObject::Create("on")->AddComponent<Recorder>();
    SceneObject* off = SceneObject::Create("off");
    off->AddComponent<Recorder>();
    off->SetActive(false);
    Take();
    World::SendApplicationFocus(false);
    EXPECT_EQ(Take(), V{"on.Blur"});
}

TEST_F(Lifecycle, ExceptionInUpdateIsLoggedAndOthersStillRun) {
    LogCapture log;
    auto* a = SceneObject::Create("a")->AddComponent<Recorder>();
    a->onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
    // Added after "a", so its count of 1 shows that the exception did not end the update pass.
    auto* b = SceneObject::Create("b")->AddComponent<enginetest::Counter>();
    runner.Frame();
    EXPECT_EQ(b->updates, 1);
    EXPECT_TRUE(log.Contains("boom"));
}

TEST_F(Lifecycle, GetComponentFindsInterfacesAndChildren) {
    struct Iface {
        virtual ~Iface() = default;
        virtual int Value() = 0;
    };
    // Iface is not a Component, so a lookup by Iface has to get from the component to its other
    // base.
    struct Impl : Component, Iface {
        int Value() override { return 7; }
    };
    SceneObject* root = SceneObject::Create("root");
    SceneObject* kid = SceneObject::Create("kid", &root->GetTransform());
    kid->AddComponent<Impl>();
    kid->AddComponent<Impl>();
    // GetComponent looks at the object itself and not at its children.
    EXPECT_EQ(root->GetComponent<Iface>(), nullptr);
    ASSERT_NE(root->GetComponentInChildren<Iface>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Iface>()->Value(), 7);
    EXPECT_EQ(root->GetComponentsInChildren<Iface>().size(), 2u);
    // From here the child search passes over the components unless it is called with true.
    kid->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Iface>(), nullptr);
    EXPECT_EQ(root->GetComponentsInChildren<Iface>(true).size(), 2u);
    Ref<Iface> ref = kid->GetComponent<Iface>();
    EXPECT_EQ(ref->Value(), 7);
}

}  // namespace
