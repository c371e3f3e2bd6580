/*
 * Pins down how an event keeps and calls its handlers: which ones count as equal, what removal
 * takes out, and what a raise does when the list or a target changes. Tests that bind handlers to
 * components first set up a TestRunner, while those with lambdas or free functions do without.
 * Handlers leave their trace in recorded values or counters, which the tests compare after
 * raising.
 */
#include <gtest/gtest.h>

#include "engine/core/event.h"
#include "engine/core/scene_object.h"
#include "engine/testing/test_runner.h"

using namespace engine;

namespace {

// Other stores the negated value, so one list shows both which method ran and in what order.
struct Listener : Component {
    std::vector<int> got;
    void On(int v) { got.push_back(v); }
    void Other(int v) { got.push_back(-v); }
};

// A plain function has no target to record into, hence the global. It is never reset, so the
// expected count of 1 relies on a single raise reaching FreeHandler.
int freeCalls = 0;
void FreeHandler(int) { ++freeCalls; }

TEST(Events, RaisingWithoutSubscribersDoesNothing) {
    Event<int> e;
    e.Raise(1);
    EXPECT_TRUE(e.Empty());
}

TEST(Events, RemoveTakesTheFirstEqualEntryOnly) {
    TestRunner runner;
    auto* l = SceneObject::Create("l")->AddComponent<Listener>();
    auto* m = SceneObject::Create("m")->AddComponent<Listener>();
    Event<int> e;
    e += Handler<&Listener::On>(l);
    e += Handler<&Listener::On>(l);
    e += Handler<&Listener::Other>(l);
    e += Handler<&Listener::On>(m);
    e += FreeHandler;
    // Same function on the same target is equal; another function or target is not.
    EXPECT_TRUE(Handler<&Listener::On>(l) == Handler<&Listener::On>(l));
    EXPECT_FALSE(Handler<&Listener::On>(l) == Handler<&Listener::Other>(l));
    EXPECT_FALSE(Handler<&Listener::On>(l) == Handler<&Listener::On>(m));
    // Of five entries the first goes, leaving On and Other for l, On for m, and FreeHandler;
    // raising 3 therefore gives l 3 and then -3.
    EXPECT_TRUE(e.Remove(Handler<&Listener::On>(l)));
    e.Raise(3);
    EXPECT_EQ(l->got, (std::vector<int>{3, -3}));
    EXPECT_EQ(m->got, std::vector<int>{3});
    EXPECT_EQ(freeCalls, 1);
    EXPECT_TRUE(e.Remove(Event<int>::Handler(FreeHandler)));
    EXPECT_FALSE(e.Remove(Event<int>::Handler(FreeHandler)));
    // Takes out both of l's remaining entries, On and Other, so only m's is left.
    e.RemoveAll(l);
    EXPECT_EQ(e.Count(), 1u);
}

TEST(Events, LambdasEqualOnlyTheirOwnCopies) {
    Event<> e;
    int n = 0;
    auto h = Event<>::Handler::Lambda([&] { ++n; });
    // Same body, but made separately, so it cannot remove h; a copy of h can.
    auto twin = Event<>::Handler::Lambda([&] { ++n; });
    e += h;
    EXPECT_FALSE(e.Remove(twin));
    auto copy = h;
    EXPECT_TRUE(e.Remove(copy));
    e.Raise();
    EXPECT_EQ(n, 0);
}

TEST(Events, AHandlerMayRemoveItselfOrOthersWhileRaised) {
    Event<> e;
    std::vector<std::string> calls;
    // Declared ahead of the lambda, which captures them by reference and so sees the values
    // assigned later, before the first raise.
    Event<>::Handler first, second;
    first = Event<>::Handler::Lambda([&] {
        calls.push_back("first");
        e.Remove(first);
        e.Remove(second);
    });
    second = Event<>::Handler::Lambda([&] { calls.push_back("second"); });
    e += first;
    e += second;
    e.Raise();  // the snapshot still holds both
    e.Raise();  // both are gone now
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(e.Empty());
}

TEST(Events, HandlersOfDestroyedComponentsAreSkipped) {
    TestRunner runner;
    auto* l = SceneObject::Create("l")->AddComponent<Listener>();
    Event<int> e;
    e += Handler<&Listener::On>(l);
    // The event is not told of this and still holds the entry. From here l dangles, so the test
    // cannot inspect it and passes by getting through both raises.
    DestroyNow(&l->GetSceneObject());
    e.Raise(1);  // would touch a dead component otherwise
    runner.Frame();
    e.Raise(2);
    SUCCEED();
}

TEST(Events, PredicatesReturnValues) {
    // The unary plus turns the captureless lambda into a function pointer; the two pointers
    // differ, so the delegates compare unequal.
    Delegate<bool()> yes = +[] { return true; };
    Delegate<bool()> no = +[] { return false; };
    EXPECT_TRUE(yes());
    EXPECT_FALSE(no());
    EXPECT_FALSE(yes == no);
}

}  // namespace
