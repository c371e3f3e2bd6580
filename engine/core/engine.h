#pragma once
// The frame loop. One frame, in this order (the game relies on it):
//   1. a pending scene load completes (after the first one: the after-load start-up hooks);
//   2. Start for new components, then fixed steps: FixedUpdate and routines waiting for a
//      fixed step, as many as the scaled time holds;
//   3. input (pointer events are delivered);
//   4. Start for components that have not started, then Update;
//   5. main-thread posts, then routines waiting for the next frame, for a time or a condition;
//   6. LateUpdate, then drawing (world, user interface, immediate-mode GUI);
//   7. routines waiting for the end of the frame (screen read-back), the end-of-frame queue,
//      deferred destroys, in the frame that loaded a scene the resource sweep
//      (ResourceStore::UnloadIdle); then the picture is presented.

#include <functional>
#include <string>

namespace engine {

enum class FramePass { Input, Draw, Present };

class Engine {
public:
    // Runs the before-load start-up hooks and asks for the first scene, which loads at the
    // start of the first frame.
    static void Start(const std::string& firstScene);
    static void Frame();
    // Destroys every object (persistent ones too) and ends all routines.
    static void Shutdown();
    // Back to a pristine state: no objects, routines, scenes, hooks or passes (tests).
    static void Reset();

    static void RequestQuit();
    static bool QuitRequested();

    // Backends plug their work into the frame. Without a draw pass the GUI pass still runs.
    static void SetPass(FramePass pass, std::function<void()> work);
    static bool HasPass(FramePass pass);
};

}  // namespace engine
