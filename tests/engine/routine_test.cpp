/*
 * Runs coroutine routines on one component and checks when the scheduler resumes them. A routine
 * runs inside StartRoutine up to its first wait, then the test moves time on with the runner and
 * compares what was logged. Entries that carry a frame number show the order and also the frame in
 * which a routine continued. Further tests cover nesting, cancelling, exceptions and calls posted
 * from another thread.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene_object.h"
#include "engine/testing/test_runner.h"

#include <thread>

using namespace engine;

namespace {

class Host : public Component {
public:
    std::vector<std::string> log;

    // With n at 0 there is no wait at all, and "done" is logged before StartRoutine returns.
    Routine WaitFrames(int n) {
        for (int i = 0; i < n; ++i) {
            log.push_back("frame " + std::to_string(Time::FrameCount()));
            co_await NextFrame{};
        }
        log.push_back("done " + std::to_string(Time::FrameCount()));
    }
    Routine WaitSeconds(float s) {
        co_await Seconds{s};
        log.push_back("seconds");
    }
    Routine WaitReal(float s) {
        co_await RealSeconds{s};
        log.push_back("real");
    }
    // Logs after the wait, so there is one entry per fixed step taken. Two steps inside one frame
    // give the same frame number twice.
    Routine WaitFixed(int n) {
        for (int i = 0; i < n; ++i) {
            co_await FixedStep{};
            log.push_back("fixed " + std::to_string(Time::FrameCount()));
        }
    }
    Routine WaitEnd() {
        co_await EndOfFrame{};
        log.push_back("end " + std::to_string(Time::FrameCount()));
    }
    // The lambda keeps the pointer and reads through it at each check, so the flag must outlive
    // the routine.
    Routine WaitUntil(const bool* flag) {
        co_await Until{[flag] { return *flag; }};
        log.push_back("until");
    }
    Routine Inner(int v) {
        log.push_back("inner " + std::to_string(v));
        co_await NextFrame{};
        log.push_back("inner after");
    }
    // Awaiting a routine runs it at once up to its own first wait. When it ends, this one goes on
    // in the same frame.
    Routine Outer() {
        log.push_back("outer");
        co_await Inner(1);
        log.push_back("outer after");
        co_await Inner(2);
        log.push_back("outer end");
    }
    Routine Thrower() {
        co_await NextFrame{};
        throw std::runtime_error("routine failed");
    }
    // An exception that leaves the awaited routine is thrown again at the co_await, so an ordinary
    // try block catches it.
    Routine CatchesInner() {
        try {
            co_await Thrower();
        } catch (const std::exception& e) {
            log.push_back(std::string("caught ") + e.what());
        }
    }
    // Has no end of its own and stops by cancelling or with its owner. It counts before waiting,
    // so starting it already gives one tick, and ticks must stay valid until it is stopped.
    Routine Forever(int* ticks) {
        for (;;) {
            ++*ticks;
            co_await NextFrame{};
        }
    }
};

class Routines : public ::testing::Test {
protected:
    TestRunner runner;
    // Members initialise in declaration order, so the runner exists before this object is created.
    // Keep it declared above.
    Host* host = SceneObject::Create("host")->AddComponent<Host>();
};

using V = std::vector<std::string>;

TEST_F(Routines, StartRunsToFirstWaitThenResumesEachFrame) {
    runner.Frame();  // frame 1
    host->StartRoutine(host->WaitFrames(2));
    EXPECT_EQ(host->log, V{"frame 1"});
    runner.Frame();
    runner.Frame();
    // Two waits started in frame 1 finish in frame 3. The parentheses keep the commas in the
    // braces from splitting the macro's arguments.
    EXPECT_EQ(host->log, (V{"frame 1", "frame 2", "done 3"}));
}

TEST_F(Routines, SecondsFollowScaledTimeRealSecondsDoNot) {
    host->StartRoutine(host->WaitSeconds(1.0f));
    host->StartRoutine(host->WaitReal(1.0f));
    // At scale 0 the 1.5 s below pass in real time only, which ends the real wait and leaves the
    // scaled one at zero.
    Time::SetTimeScale(0);
    runner.RunFor(1.5f, 0.1f);
    EXPECT_EQ(host->log, V{"real"});
    Time::SetTimeScale(1);
    // 9 x 0.1 = 0.9 s is still short of the 1 s wait. The two further frames bring 1.1 s, clear of
    // rounding in the float sums.
    runner.Frames(9, 0.1f);
    EXPECT_EQ(host->log, V{"real"});
    runner.Frames(2, 0.1f);
    EXPECT_EQ(host->log, (V{"real", "seconds"}));
}

TEST_F(Routines, FixedStepsFollowTheAccumulatedTime) {
    host->StartRoutine(host->WaitFixed(3));
    runner.Frame(0.05f);  // two fixed steps fit
    EXPECT_EQ(host->log, (V{"fixed 1", "fixed 1"}));
    runner.Frame(0.005f);  // 0.055 in all: still two
    EXPECT_EQ(host->log.size(), 2u);
    // Leftover time carries over between frames. The results fit a step of 0.02 s: 0.065 s in all
    // has passed the third step at 0.06, though this frame alone is too short for one.
    runner.Frame(0.01f);
    EXPECT_EQ(host->log, (V{"fixed 1", "fixed 1", "fixed 3"}));
}

TEST_F(Routines, NoFixedStepsWhileTimeScaleIsZero) {
    host->StartRoutine(host->WaitFixed(1));
    Time::SetTimeScale(0);
    runner.Frames(20, 0.05f);
    EXPECT_TRUE(host->log.empty());
}

TEST_F(Routines, EndOfFrameResumesInTheSameFrame) {
    runner.Frame();
    host->StartRoutine(host->WaitEnd());
    runner.Frame();
    EXPECT_EQ(host->log, V{"end 2"});
}

TEST_F(Routines, UntilWaitsForItsCondition) {
    bool flag = false;
    host->StartRoutine(host->WaitUntil(&flag));
    runner.Frames(3);
    EXPECT_TRUE(host->log.empty());
    // Set between frames; the condition is checked again in the next frame, not at the moment of
    // the change.
    flag = true;
    runner.Frame();
    EXPECT_EQ(host->log, V{"until"});
}

TEST_F(Routines, NestedRoutinesRunAsPartOfTheirCaller) {
    host->StartRoutine(host->Outer());
    EXPECT_EQ(host->log, (V{"outer", "inner 1"}));
    runner.Frame();
    // One frame ends Inner(1), returns to the caller and runs Inner(2) up to its wait.
    EXPECT_EQ(host->log, (V{"outer", "inner 1", "inner after", "outer after", "inner 2"}));
    runner.Frame();
    EXPECT_EQ(host->log.back(), "outer end");
}

TEST_F(Routines, CancelByHandleAndByOwnerDestroy) {
    int a = 0, b = 0;
    RoutineHandle ha = host->StartRoutine(host->Forever(&a));
    host->StartRoutine(host->Forever(&b));
    EXPECT_TRUE(ha.IsRunning());
    runner.Frame();
    ha.Cancel();
    EXPECT_FALSE(ha.IsRunning());
    runner.Frames(3);
    // a: one tick at the start and one in the frame before the cancel. b goes on for three more
    // frames: 1 + 1 + 3 = 5.
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 5);
    Destroy(&host->GetSceneObject());
    runner.Frame();  // this frame still resumes it, then the destroy ends it
    // Read after the frame above, because b still grows by one in it.
    int seen = b;
    runner.Frames(3);
    EXPECT_EQ(b, seen);
    EXPECT_EQ(RoutineScheduler::RunningCount(), 0u);
}

TEST_F(Routines, CancellingItselfWhileRunningIsSafe) {
    struct SelfCancel : Component {
        RoutineHandle h;
        int steps = 0;
        Routine Run() {
            for (;;) {
                ++steps;
                // The first pass runs inside StartRoutine, before h has been assigned. The second
                // comes from a frame, when h names this routine. After Cancel the body goes on to
                // the co_await and is not resumed from there.
                if (steps == 2) h.Cancel();
                co_await NextFrame{};
            }
        }
    };
    auto* c = SceneObject::Create("c")->AddComponent<SelfCancel>();
    c->h = c->StartRoutine(c->Run());
    runner.Frames(5);
    EXPECT_EQ(c->steps, 2);
}

TEST_F(Routines, ExceptionsAreLoggedAndReachTheAwaitingRoutineFirst) {
    LogCapture log;
    host->StartRoutine(host->Thrower());
    host->StartRoutine(host->CatchesInner());
    runner.Frames(2);
    // Thrower runs twice, once on its own and once awaited. The exception caught by the caller
    // must not reach the log, hence one and not two.
    EXPECT_EQ(log.Count("routine failed"), 1);  // the uncaught one
    EXPECT_EQ(host->log, V{"caught routine failed"});
    EXPECT_EQ(RoutineScheduler::RunningCount(), 0u);
}

TEST_F(Routines, PostsFromOtherThreadsRunInOrderOnTheMainThreadNextFrame) {
    std::vector<int> order;
    std::thread::id mainId = std::this_thread::get_id();
    bool allOnMain = true;
    // The posted calls hold references to order and allOnMain, which is sound because they run in
    // the Frame below while both are alive. The index is copied, as the loop variable is gone by
    // then.
    std::thread t([&] {
        for (int i = 0; i < 2; ++i)
            PostToMainThread([&, i] {
                order.push_back(i);
                allOnMain &= std::this_thread::get_id() == mainId;
            });
    });
    // After the join both posts are queued, so the next frame must run them. The empty list shows
    // that posting did not run them on the spot.
    t.join();
    EXPECT_TRUE(order.empty());
    runner.Frame();
    EXPECT_EQ(order, (std::vector<int>{0, 1}));
    EXPECT_TRUE(allOnMain);
}

}  // namespace
