/*
 * Turns readings of a replaceable clock into per-frame game time. BeginFrame must come first in a
 * frame: it advances the scaled and unscaled totals, after which the caller runs fixed steps for
 * as long as one is due, each between BeginFixedStep and EndFixedStep. Inside a step the delta and
 * current-time queries answer with fixed-step values, so the same game code works in both places.
 * Totals are kept as doubles and narrowed to float only when read, which limits accumulated
 * rounding.
 */
#include "engine/core/time.h"

#include <algorithm>

namespace engine {
namespace {
struct TimeState {
    Clock* clock = nullptr;
    double startReal = 0;
    double lastReal = 0;
    bool started = false;
    float delta = 0, unscaledDelta = 0, scale = 1;
    double time = 0, unscaledTime = 0, sceneLoadTime = 0;
    double fixedTime = 0;
    bool inFixed = false;
    uint64_t frame = 0;
};
TimeState& S() {
    static TimeState s;
    return s;
}
SystemClock& DefaultClock() {
    static SystemClock c;
    return c;
}
}  // namespace

// The steady clock does not jump when the system time is changed; its origin is arbitrary, so only
// differences between readings mean anything.
double SystemClock::RealSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
UtcTime SystemClock::UtcNow() { return std::chrono::system_clock::now(); }

TestClock::TestClock() : _utc(std::chrono::sys_days{std::chrono::year{2026} / 1 / 1}) {}
// Moves both clocks by the same amount, so elapsed time and UTC time stay in step in tests.
void TestClock::Advance(double seconds) {
    _seconds += seconds;
    _utc += std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(seconds));
}

Clock& Time::GetClock() { return S().clock ? *S().clock : DefaultClock(); }
// The clock is not owned and must outlive its use here; null selects the system clock. Clearing
// started makes the next BeginFrame take a new base, since two clocks may have unrelated origins.
void Time::SetClock(Clock* clock) {
    S().clock = clock;
    S().started = false;
}

float Time::DeltaTime() { return S().inFixed ? kFixedDeltaTime : S().delta; }
float Time::UnscaledDeltaTime() { return S().inFixed ? kFixedDeltaTime : S().unscaledDelta; }
float Time::TimeScale() { return S().scale; }
// Negative scales become 0, so scaled time can stop but not run backwards.
void Time::SetTimeScale(float scale) { S().scale = std::max(0.0f, scale); }
float Time::Now() { return static_cast<float>(S().inFixed ? S().fixedTime : S().time); }
float Time::UnscaledTime() { return static_cast<float>(S().unscaledTime); }
float Time::TimeSinceSceneLoad() { return static_cast<float>(S().time - S().sceneLoadTime); }
// Reads the clock at the moment of the call, so it moves within a frame and ignores both the time
// scale and the delta limit.
float Time::RealtimeSinceStartup() {
    if (!S().started) return 0;
    return static_cast<float>(GetClock().RealSeconds() - S().startReal);
}
float Time::FixedTime() { return static_cast<float>(S().fixedTime); }
uint64_t Time::FrameCount() { return S().frame; }
UtcTime Time::UtcNow() { return GetClock().UtcNow(); }
bool Time::InFixedStep() { return S().inFixed; }

// Makes the first frame measure from this call. Without it, the first BeginFrame sets its own base
// and gets a delta of 0.
void Time::Prime() {
    TimeState& s = S();
    s.started = true;
    s.startReal = s.lastReal = GetClock().RealSeconds();
}

void Time::BeginFrame() {
    TimeState& s = S();
    double now = GetClock().RealSeconds();
    if (!s.started) {
        s.started = true;
        s.startReal = now;
        s.lastReal = now;
    }
    double raw = now - s.lastReal;
    s.lastReal = now;
    // Time beyond the limit is dropped, not carried over, because lastReal has already moved to
    // now. An unscaled delta of 0.02 at scale 0.5 adds 0.02 to unscaledTime and 0.01 to time.
    s.unscaledDelta = static_cast<float>(std::clamp(raw, 0.0, double(kMaximumDeltaTime)));
    s.delta = s.unscaledDelta * s.scale;
    s.time += s.delta;
    s.unscaledTime += s.unscaledDelta;
    ++s.frame;
}

// Fixed time catches up with scaled time in whole steps. If a step were 0.02 and time 0.05, steps
// would be due at fixed times 0 and 0.02 but not at 0.04, and the remainder waits for a later
// frame. The small tolerance keeps rounding from delaying a step that is exactly due.
bool Time::NextFixedStepDue() {
    // With a time scale of 0 the scaled clock stands still, so no step becomes due.
    return S().fixedTime + kFixedDeltaTime <= S().time + 1e-7;
}
// Fixed time advances first, so Now inside the step reports the time at the step's end.
void Time::BeginFixedStep() {
    S().fixedTime += kFixedDeltaTime;
    S().inFixed = true;
}
void Time::EndFixedStep() { S().inFixed = false; }
void Time::OnSceneLoaded() { S().sceneLoadTime = S().time; }
// The installed clock survives; everything else returns to its defaults, including a time scale of
// 1.
void Time::Reset() {
    Clock* c = S().clock;
    S() = TimeState{};
    S().clock = c;
}

}  // namespace engine
