#pragma once
// Hand-over to the main thread. PostToMainThread may be called from any thread; the action
// runs on the main thread in a later frame (after the updates, with the routines), never
// inside the caller. AtEndOfFrame queues work for the end of the current frame.

#include <functional>

namespace engine {

void PostToMainThread(std::function<void()> action);
void AtEndOfFrame(std::function<void()> action);

class MainThread {
public:
    static void Bind();  // the calling thread becomes the main thread
    static bool IsCurrent();
    static void Drain();
    static void DrainEndOfFrame();
    static void Reset();
};

}  // namespace engine
