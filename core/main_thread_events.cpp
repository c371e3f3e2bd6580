/*
 * Runs queued callbacks through two components on objects that survive scene loads. The first
 * queue is guarded by a lock and drained in Update. The second has no lock, so it belongs to the
 * main thread alone; it is static, so actions added before Start simply wait for the routine.
 */
#include "core/main_thread_events.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

void EventInMainThread::Ini() {
    if (_instance) return;
    engine::SceneObject* obj = engine::SceneObject::Create("EventInMainThread");
    engine::KeepAcrossLoads(obj);
    EventInMainThread* self = obj->AddComponent<EventInMainThread>();
    std::lock_guard lock(_lockObj);
    _instance = self;
    _live = self;
}

void EventInMainThread::OnDestroy() {
    std::lock_guard lock(_lockObj);
    if (_live == this) _live = nullptr;
}

void EventInMainThread::Subscribe(std::function<void()> action) {
    {
        // The inner scope releases the lock before the fallback below, so with no live instance
        // the action runs at once on the calling thread without holding others up.
        std::lock_guard lock(_lockObj);
        if (_live) {
            _live->_queue.push_back(std::move(action));
            return;
        }
    }
    if (action) action();
}

bool EventInMainThread::TrySubscribe(std::function<void()>& action) {
    std::lock_guard lock(_lockObj);
    if (!_live) return false;
    _live->_queue.push_back(std::move(action));
    return true;
}

void EventInMainThread::Update() {
    std::lock_guard lock(_lockObj);
    while (!_queue.empty()) {
        // Taken out and popped before it runs, so a throw cannot make it run twice and an action
        // may post more work, which this same loop then drains.
        std::function<void()> action = std::move(_queue.front());
        _queue.pop_front();
        // A throwing action ends this frame's drain; the rest runs next frame.
        if (action) action();
    }
}

void EventsAtMainThread::Ini() {
    engine::SceneObject* obj = engine::SceneObject::Create("EventsAtMainThread");
    engine::KeepAcrossLoads(obj);
    obj->AddComponent<EventsAtMainThread>();
}

void EventsAtMainThread::Subscribe(std::function<void()> action) { _order.push_back(std::move(action)); }

void EventsAtMainThread::Start() { StartRoutine(DrainAtEndOfFrames()); }

engine::Routine EventsAtMainThread::DrainAtEndOfFrames() {
    for (;;) {
        co_await engine::EndOfFrame{};
        while (!_order.empty()) {
            std::function<void()> action = std::move(_order.front());
            _order.pop_front();
            // Caught per action, since an escaping exception would end this endless routine and
            // strand the later actions.
            try {
                if (action) action();
            } catch (const std::exception& e) {
                engine::Log::Exception("End-of-frame action threw: ", e.what());
            }
        }
    }
}
