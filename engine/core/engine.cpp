/*
 * Drives the game one frame at a time: Start runs the early hooks and asks for the first scene,
 * then each Frame call takes the world, routines, main-thread queue and backend passes through a
 * fixed sequence. The passes and flags sit in one shared state that Shutdown leaves alone and
 * Reset clears. Frame does not loop, so its caller repeats it and checks for a quit request.
 */
#include "engine/core/engine.h"

#include <atomic>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/routine.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/data/resource_store.h"

namespace engine {
namespace {
struct EngineState {
    // Indexed by FramePass, so the size must follow that enum.
    std::function<void()> passes[3];
    bool firstLoadDone = false;
    bool started = false;
    std::atomic<bool> quit{false};
};
EngineState& E() {
    // Built on first use, so a backend can set its passes before Start.
    static EngineState e;
    return e;
}
}  // namespace

void Engine::Start(const std::string& firstScene) {
    MainThread::Bind();
    E().started = true;
    E().firstLoadDone = false;
    StartupHooks::Run(StartupPhase::BeforeSceneLoad);
    if (!Scenes::Load(firstScene)) Log::Error("The first scene '", firstScene, "' is missing");
}

void Engine::Frame() {
    EngineState& e = E();
    Time::BeginFrame();

    // 1
    bool loaded = Scenes::CompletePendingLoad();
    // Happens once per Start, in the first frame after it, whatever `loaded` says.
    if (e.started && !e.firstLoadDone) {
        e.firstLoadDone = true;
        (void)loaded;
        StartupHooks::Run(StartupPhase::AfterSceneLoad);
    }

    // 2
    World::RunStarts();
    // Asked again after each step, so a frame may hold no fixed step or several.
    while (Time::NextFixedStepDue()) {
        Time::BeginFixedStep();
        World::RunFixedUpdates();
        RoutineScheduler::ResumeFixedStep();
        Time::EndFixedStep();
    }

    // 3
    if (e.passes[int(FramePass::Input)]) e.passes[int(FramePass::Input)]();

    // 4
    World::RunStarts();
    World::RunUpdates();

    // 5
    MainThread::Drain();
    RoutineScheduler::ResumeFrame();

    // 6
    World::RunLateUpdates();
    if (e.passes[int(FramePass::Draw)])
        e.passes[int(FramePass::Draw)]();
    else
        World::RunOnGUI();

    // 7
    RoutineScheduler::ResumeEndOfFrame();
    MainThread::DrainEndOfFrame();
    // Comes after the end-of-frame routines and queue, so deferred destroys they ask for can go in
    // this same frame.
    World::FlushDestroys();
    // After the new scene's first frame, when its starts have taken what they need: what the
    // last two scenes did not use goes, and going back to the scene just left stays quick.
    if (loaded) ResourceStore::UnloadIdle(2);
    if (e.passes[int(FramePass::Present)]) e.passes[int(FramePass::Present)]();
}

// Objects go first, so whatever their teardown starts or posts is dropped by the two resets.
// Passes, hooks and the quit flag stay.
void Engine::Shutdown() {
    World::Clear();
    RoutineScheduler::Reset();
    MainThread::Reset();
}

void Engine::Reset() {
    Shutdown();
    Scenes::Reset();
    StartupHooks::Reset();
    for (auto& p : E().passes) p = nullptr;
    E().started = false;
    E().firstLoadDone = false;
    E().quit = false;
    Time::Reset();
    Time::SetTimeScale(1);
}

// Just sets a flag: the current frame still runs to its end.
void Engine::RequestQuit() { E().quit = true; }
bool Engine::QuitRequested() { return E().quit; }

// Replaces the earlier work. An empty function removes the pass, and for Draw that brings
// World::RunOnGUI back.
void Engine::SetPass(FramePass pass, std::function<void()> work) {
    E().passes[int(pass)] = std::move(work);
}
bool Engine::HasPass(FramePass pass) { return static_cast<bool>(E().passes[int(pass)]); }

}  // namespace engine
