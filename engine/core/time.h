#pragma once
// Frame time. Every value comes from a replaceable Clock, so tests can step simulated
// minutes in milliseconds and set the UTC date.

#include <chrono>
#include <cstdint>

namespace engine {

using UtcTime = std::chrono::system_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic seconds from an arbitrary origin.
    virtual double RealSeconds() = 0;
    virtual UtcTime UtcNow() = 0;
};

class SystemClock final : public Clock {
public:
    double RealSeconds() override;
    UtcTime UtcNow() override;
};

// A clock that moves only when told to; wall-clock time moves along with it.
class TestClock final : public Clock {
public:
    TestClock();
    double RealSeconds() override { return _seconds; }
    UtcTime UtcNow() override { return _utc; }
    void Advance(double seconds);
    void SetUtc(UtcTime utc) { _utc = utc; }

private:
    double _seconds = 0;
    UtcTime _utc;
};

class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;
    // A frame longer than this counts as this long, so a stall does not fast-forward the game.
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

    // Scaled seconds of this frame (during a fixed step: the fixed step).
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float TimeScale();
    static void SetTimeScale(float scale);
    // Scaled seconds since start (during a fixed step: the fixed time).
    static float Now();
    static float UnscaledTime();
    static float TimeSinceSceneLoad();
    static float RealtimeSinceStartup();
    static float FixedDeltaTime() { return kFixedDeltaTime; }
    static float FixedTime();
    static uint64_t FrameCount();
    static UtcTime UtcNow();
    static bool InFixedStep();

    static Clock& GetClock();
    // The engine owns no clock it was given; passing nullptr restores the system clock.
    static void SetClock(Clock* clock);

    // Engine internals: called by the frame loop.
    // Starts the clock now, so that the first frame measures its time from here.
    static void Prime();
    static void BeginFrame();
    static void BeginFixedStep();
    static void EndFixedStep();
    static bool NextFixedStepDue();
    static void OnSceneLoaded();
    static void Reset();
};

}  // namespace engine
