/*
 * Runs coroutines cooperatively: Start gives a routine a slot and steps it at once to its first
 * wait, and the Resume functions later step those whose wait is over. A slot knows the top
 * coroutine and the leaf, the innermost one being awaited; awaiting a child moves the leaf down
 * and the child's end moves it back up. Finish logs an escaped exception, frees the slot and
 * destroys the top frame together with any child it still owns. Handles pair a slot index with a
 * generation, so one left from an earlier use of the slot has no effect. Nothing here is locked,
 * so all calls belong on one thread.
 */
#include "engine/core/routine.h"

#include <deque>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {
namespace {
struct SchedulerState {
    // A deque, because growing it at the end leaves references to entries valid: promises store a
    // pointer to their entry, and Step holds a reference while the routine may start others.
    std::deque<RoutineEntry> entries{RoutineEntry{}};  // index 0 stays unused
    std::vector<uint32_t> freeList;
    uint64_t passSeq = 1;
    size_t running = 0;
};
SchedulerState& S() {
    static SchedulerState s;
    return s;
}

std::string Describe(const RoutineEntry& e) {
    if (Component* c = dynamic_cast<Component*>(ObjectRegistry::Resolve(e.owner)))
        return detail::Concat(c->TypeName(), " on '", c->Name(), "'");
    return "a destroyed component";
}
}  // namespace

namespace detail {
void BeginWait(Routine::promise_type& p, WaitKind kind, double seconds) {
    p.wait = kind;
    p.waitFrame = Time::FrameCount();
    // Frame and pass are stamped so that a routine which waits again during a pass is not resumed
    // by that same pass.
    p.waitSeq = S().passSeq;
    if (kind == WaitKind::Seconds) p.resumeAt = Time::Now() + seconds;
    if (kind == WaitKind::RealSeconds) p.resumeAt = Time::RealtimeSinceStartup() + seconds;
}
}  // namespace detail

// --- Routine ---------------------------------------------------------------------------

Routine::promise_type::~promise_type() {
    // A parent owns the child it awaits, so destroying the top frame takes the whole chain with
    // it.
    if (child) child.destroy();
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.parent) {
        // Returning the parent's handle continues it within the same resume call. A top routine
        // has no parent, and the no-op handle gives control back to Step.
        if (p.entry) p.entry->leaf = p.parent;
        return p.parent;
    }
    return std::noop_coroutine();
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (_h) _h.destroy();
        _h = o._h;
        o._h = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (_h) _h.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) {
    Handle child = _h;
    // Ownership moves to the parent's promise; clearing _h keeps this object's destructor from
    // destroying the child as well.
    _h = nullptr;
    _awaitedChild = child;
    promise_type& pp = parent.promise();
    promise_type& cp = child.promise();
    cp.parent = parent;
    cp.entry = pp.entry;
    pp.child = child;
    pp.wait = WaitKind::None;
    if (pp.entry) pp.entry->leaf = child;
    return child;
}

void Routine::await_resume() {
    Handle child = _awaitedChild;
    _awaitedChild = nullptr;
    if (!child) return;
    // The error lives in the child's frame, so it is copied out before destroy. The parent's child
    // pointer is cleared too, or the parent's promise would destroy the frame a second time.
    // Rethrowing lets the parent catch the failure at its co_await.
    std::exception_ptr err = child.promise().error;
    if (Handle parent = child.promise().parent) parent.promise().child = nullptr;
    child.destroy();
    if (err) std::rethrow_exception(err);
}

// --- RoutineHandle ---------------------------------------------------------------------

bool RoutineHandle::IsRunning() const { return RoutineScheduler::IsRunning(_index, _generation); }
void RoutineHandle::Cancel() {
    RoutineScheduler::Cancel(_index, _generation);
    Reset();
}

// --- RoutineScheduler ------------------------------------------------------------------

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    SchedulerState& s = S();
    uint32_t index;
    if (!s.freeList.empty()) {
        index = s.freeList.back();
        s.freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(s.entries.size());
        s.entries.emplace_back();
    }
    RoutineEntry& e = s.entries[index];
    e.top = h;
    e.leaf = h;
    e.owner = owner ? owner->Id() : ObjectId{};
    e.ownerPtr = owner;
    e.alive = true;
    e.running = false;
    e.cancelled = false;
    h.promise().entry = &e;
    ++s.running;
    // Made before the first step, which may already finish the routine and raise the generation;
    // the handle then reads as not running.
    RoutineHandle handle(index, e.generation);
    Step(index);
    return handle;
}

void RoutineScheduler::Step(uint32_t index) {
    RoutineEntry& e = S().entries[index];
    // While this is set, Cancel only marks the entry, because a coroutine must not be destroyed
    // while it executes; the check after the resume finishes the job.
    e.running = true;
    e.leaf.resume();
    e.running = false;
    if (e.cancelled || e.top.done()) Finish(index);
}

void RoutineScheduler::Finish(uint32_t index) {
    SchedulerState& s = S();
    RoutineEntry& e = s.entries[index];
    if (!e.alive) return;
    if (e.top.done() && e.top.promise().error) {
        try {
            std::rethrow_exception(e.top.promise().error);
        } catch (const std::exception& ex) {
            Log::Exception("Routine of ", Describe(e), " threw ", typeid(ex).name(), ": ",
                           ex.what());
        } catch (...) {
            Log::Exception("Routine of ", Describe(e), " threw a non-standard exception");
        }
    }
    // The slot is released before the frame is destroyed, since destructors of the routine's
    // locals may call back into the scheduler. They find the old generation refused and may even
    // start a routine in this slot.
    Routine::Handle top = e.top;
    e.alive = false;
    e.top = nullptr;
    e.leaf = nullptr;
    e.ownerPtr = nullptr;
    ++e.generation;
    s.freeList.push_back(index);
    --s.running;
    top.destroy();
}

bool RoutineScheduler::IsRunning(uint32_t index, uint32_t generation) {
    SchedulerState& s = S();
    if (index == 0 || index >= s.entries.size()) return false;
    const RoutineEntry& e = s.entries[index];
    return e.alive && e.generation == generation && !e.cancelled;
}

void RoutineScheduler::Cancel(uint32_t index, uint32_t generation) {
    SchedulerState& s = S();
    if (index == 0 || index >= s.entries.size()) return;
    RoutineEntry& e = s.entries[index];
    if (!e.alive || e.generation != generation) return;
    e.cancelled = true;
    if (!e.running) Finish(index);
}

void RoutineScheduler::CancelAllOf(Component* owner) {
    for (RoutineHandle& h : owner->_routines) h.Cancel();
    owner->_routines.clear();
}

uint64_t RoutineScheduler::PassSequence() { return S().passSeq; }
size_t RoutineScheduler::RunningCount() { return S().running; }

void RoutineScheduler::ResumeWhere(bool (*ready)(const Routine::promise_type&, uint64_t)) {
    SchedulerState& s = S();
    // Raised before the scan: if it goes from 7 to 8, waits stamped 7 are due, while one begun
    // during this pass is stamped 8 and is left for pass 9.
    uint64_t pass = ++s.passSeq;
    // Taken once, so slots added during the pass are not visited.
    size_t count = s.entries.size();
    for (size_t i = 1; i < count; ++i) {
        RoutineEntry& e = s.entries[i];
        if (!e.alive || e.running || e.cancelled) continue;
        if (!ready(e.leaf.promise(), pass)) continue;
        Step(static_cast<uint32_t>(i));
    }
}

void RoutineScheduler::ResumeFixedStep() {
    ResumeWhere([](const Routine::promise_type& p, uint64_t pass) {
        return p.wait == WaitKind::FixedStep && p.waitSeq < pass;
    });
}

void RoutineScheduler::ResumeFrame() {
    ResumeWhere([](const Routine::promise_type& p, uint64_t) {
        // Even a wait of zero seconds lasts until a later frame: one begun in frame 10 is first
        // considered in frame 11.
        if (p.waitFrame >= Time::FrameCount()) return false;
        switch (p.wait) {
            case WaitKind::NextFrame: return true;
            case WaitKind::Seconds: return Time::Now() >= p.resumeAt;
            case WaitKind::RealSeconds: return Time::RealtimeSinceStartup() >= p.resumeAt;
            // An empty condition counts as met, so the routine does not wait forever.
            case WaitKind::Until: return !p.until || p.until();
            // Fixed-step and end-of-frame waits have passes of their own.
            default: return false;
        }
    });
}

void RoutineScheduler::ResumeEndOfFrame() {
    ResumeWhere([](const Routine::promise_type& p, uint64_t pass) {
        return p.wait == WaitKind::EndOfFrame && p.waitSeq < pass;
    });
}

void RoutineScheduler::Reset() {
    SchedulerState& s = S();
    for (size_t i = 1; i < s.entries.size(); ++i)
        if (s.entries[i].alive) {
            s.entries[i].cancelled = true;
            Finish(static_cast<uint32_t>(i));
        }
}

}  // namespace engine
