#pragma once
// Hand-over of work to the main thread. EventInMainThread takes actions from any thread and
// runs them once per frame; EventsAtMainThread runs main-thread actions at the end of a frame.

#include <deque>
#include <functional>
#include <mutex>

#include "engine/core/component.h"
#include "engine/core/object.h"

class EventInMainThread : public engine::Component {
public:
    static inline engine::Ref<EventInMainThread> _instance;
    // Recursive: an action running on the main thread may post more work.
    static inline std::recursive_mutex _lockObj;
    std::deque<std::function<void()>> _queue;
    bool _active = false;

    const char* TypeName() const override { return "EventInMainThread"; }
    static void Ini();
    static void Subscribe(std::function<void()> action);
    // Queues the action when the instance lives; false (nothing done) when it does not.
    static bool TrySubscribe(std::function<void()>& action);
    void Update() override;
    void OnDestroy() override;

private:
    // What other threads look at (under the lock): Refs belong to the main thread.
    static inline EventInMainThread* _live = nullptr;
};

class EventsAtMainThread : public engine::Component {
public:
    static inline std::deque<std::function<void()>> _order;

    const char* TypeName() const override { return "EventsAtMainThread"; }
    static void Ini();
    static void Subscribe(std::function<void()> action);
    void Start() override;

private:
    engine::Routine DrainAtEndOfFrames();
};
