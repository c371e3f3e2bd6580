#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   engine::Routine Flight(Vector3 to) {
//       while (...) { ...; co_await engine::NextFrame{}; }
//   }
//   _flight = StartRoutine(Flight(target));   // runs at once up to its first wait
//
// A routine waits with NextFrame, Seconds (scaled time), RealSeconds, FixedStep, EndOfFrame,
// Until(pred) or by co_await-ing another Routine, which then runs as part of it. Every
// routine a component started ends when the component is destroyed; a handle cancels one.
// A routine that throws is logged as an exception and ends (an exception in a nested routine
// reaches the routine that awaits it first).
//
// Member-function routines may use `this`: the owner outlives the routine by construction.
// Lambdas that capture locals by reference must not be made into routines.
//
// g++ 12 destroys a temporary that holds more than a pointer twice when it is made inside a
// co_await expression: never write `co_await Until{[req] {...}}` with a capture other than a
// plain pointer or number. Make the awaitable first (`Until u{...}; co_await std::move(u);`)
// or use a helper that builds it outside the coroutine (engine::Web::Wait).

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "engine/core/object.h"

namespace engine {

class Component;
class RoutineScheduler;

enum class WaitKind : uint8_t { None, NextFrame, Seconds, RealSeconds, FixedStep, EndOfFrame, Until };

struct NextFrame {};
struct Seconds {
    float seconds;
};
struct RealSeconds {
    float seconds;
};
struct FixedStep {};
struct EndOfFrame {};
struct Until {
    std::function<bool()> predicate;
};

struct RoutineEntry;

namespace detail {
struct WaitAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};
}  // namespace detail

class [[nodiscard]] Routine {
public:
    struct promise_type {
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        ~promise_type();

        detail::WaitAwaiter await_transform(NextFrame);
        detail::WaitAwaiter await_transform(Seconds s);
        detail::WaitAwaiter await_transform(RealSeconds s);
        detail::WaitAwaiter await_transform(FixedStep);
        detail::WaitAwaiter await_transform(EndOfFrame);
        detail::WaitAwaiter await_transform(Until u);
        Routine&& await_transform(Routine&& r) { return static_cast<Routine&&>(r); }
        // Other awaitables pass through unchanged.
        template <class Aw>
            requires requires(Aw a) { a.await_ready(); }
        Aw&& await_transform(Aw&& a) {
            return static_cast<Aw&&>(a);
        }

        WaitKind wait = WaitKind::None;
        double resumeAt = 0;           // Seconds / RealSeconds deadline
        uint64_t waitFrame = 0;        // frame in which the wait began
        uint64_t waitSeq = 0;          // pass sequence at which the wait began
        std::function<bool()> until;
        std::coroutine_handle<promise_type> parent;
        std::coroutine_handle<promise_type> child;
        RoutineEntry* entry = nullptr;
        std::exception_ptr error;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : _h(o._h) { o._h = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    explicit operator bool() const { return static_cast<bool>(_h); }

    // co_await another routine: it runs at once, up to its first wait, as part of the caller.
    bool await_ready() const noexcept { return !_h; }
    std::coroutine_handle<> await_suspend(Handle parent);
    void await_resume();

    Handle Release() {
        Handle h = _h;
        _h = nullptr;
        return h;
    }

private:
    explicit Routine(Handle h) : _h(h) {}
    Handle _h;
    Handle _awaitedChild;  // set while this routine object is being awaited
};

// A weak handle to a started routine. Copies refer to the same routine.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsRunning() const;
    // Ends the routine now (its frame is freed at once, or right after it suspends when it is
    // the one running). Safe to call on an ended or empty handle.
    void Cancel();
    void Reset() { _index = 0; _generation = 0; }
    explicit operator bool() const { return IsRunning(); }

private:
    friend class RoutineScheduler;
    RoutineHandle(uint32_t index, uint32_t generation) : _index(index), _generation(generation) {}
    uint32_t _index = 0;
    uint32_t _generation = 0;
};

struct RoutineEntry {
    Routine::Handle top;
    Routine::Handle leaf;
    ObjectId owner;
    Component* ownerPtr = nullptr;
    uint32_t generation = 1;
    bool alive = false;
    bool running = false;
    bool cancelled = false;
};

class RoutineScheduler {
public:
    static RoutineHandle Start(Component* owner, Routine routine);
    static void CancelAllOf(Component* owner);

    // Frame loop phases.
    static void ResumeFixedStep();
    static void ResumeFrame();       // NextFrame, Seconds, RealSeconds, Until
    static void ResumeEndOfFrame();
    static size_t RunningCount();
    static void Reset();

    static bool IsRunning(uint32_t index, uint32_t generation);
    static void Cancel(uint32_t index, uint32_t generation);
    static uint64_t PassSequence();

private:
    static void ResumeWhere(bool (*ready)(const Routine::promise_type&, uint64_t passSeq));
    static void Step(uint32_t index);
    static void Finish(uint32_t index);
};

// --- awaiter plumbing -----------------------------------------------------------------

namespace detail {
void BeginWait(Routine::promise_type& p, WaitKind kind, double seconds = 0);
}  // namespace detail

inline detail::WaitAwaiter Routine::promise_type::await_transform(NextFrame) {
    detail::BeginWait(*this, WaitKind::NextFrame);
    return {};
}
inline detail::WaitAwaiter Routine::promise_type::await_transform(Seconds s) {
    detail::BeginWait(*this, WaitKind::Seconds, s.seconds);
    return {};
}
inline detail::WaitAwaiter Routine::promise_type::await_transform(RealSeconds s) {
    detail::BeginWait(*this, WaitKind::RealSeconds, s.seconds);
    return {};
}
inline detail::WaitAwaiter Routine::promise_type::await_transform(FixedStep) {
    detail::BeginWait(*this, WaitKind::FixedStep);
    return {};
}
inline detail::WaitAwaiter Routine::promise_type::await_transform(EndOfFrame) {
    detail::BeginWait(*this, WaitKind::EndOfFrame);
    return {};
}
inline detail::WaitAwaiter Routine::promise_type::await_transform(Until u) {
    until = std::move(u.predicate);
    detail::BeginWait(*this, WaitKind::Until);
    return {};
}

}  // namespace engine
