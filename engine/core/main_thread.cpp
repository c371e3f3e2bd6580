/*
 * Keeps two queues of actions under one mutex, and the id of the thread that counts as main. Each
 * drain swaps its queue into a local batch and runs it with the lock released, so an action may
 * queue more work without deadlock. Empty actions are refused when queued.
 */
#include "engine/core/main_thread.h"

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {
struct QueueState {
    std::mutex mutex;
    std::vector<std::function<void()>> posted;
    std::vector<std::function<void()>> endOfFrame;
    // Until Bind is called, this is whichever thread touched the queues first.
    std::thread::id main = std::this_thread::get_id();
};
QueueState& Q() {
    static QueueState q;
    return q;
}
void RunAll(std::vector<std::function<void()>>& actions, const char* what) {
    for (auto& a : actions) {
        if (!a) continue;
        // Caught per action, so one that throws does not stop the rest of the batch.
        try {
            a();
        } catch (const std::exception& e) {
            Log::Exception(what, " action threw: ", e.what());
        } catch (...) {
            Log::Exception(what, " action threw a non-standard exception");
        }
    }
}
}  // namespace

void PostToMainThread(std::function<void()> action) {
    if (!action) return;
    std::lock_guard lock(Q().mutex);
    Q().posted.push_back(std::move(action));
}

void AtEndOfFrame(std::function<void()> action) {
    if (!action) return;
    std::lock_guard lock(Q().mutex);
    Q().endOfFrame.push_back(std::move(action));
}

void MainThread::Bind() { Q().main = std::this_thread::get_id(); }
bool MainThread::IsCurrent() { return std::this_thread::get_id() == Q().main; }

void MainThread::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(Q().mutex);
        // Actions posted while the batch runs land in the emptied queue and wait for the next
        // Drain.
        batch.swap(Q().posted);
    }
    RunAll(batch, "Posted");
}

void MainThread::DrainEndOfFrame() {
    // Work queued by end-of-frame actions runs in this same drain.
    for (int guard = 0; guard < 16; ++guard) {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(Q().mutex);
            batch.swap(Q().endOfFrame);
        }
        if (batch.empty()) return;
        RunAll(batch, "End-of-frame");
    }
}

void MainThread::Reset() {
    std::lock_guard lock(Q().mutex);
    Q().posted.clear();
    Q().endOfFrame.clear();
}

}  // namespace engine
