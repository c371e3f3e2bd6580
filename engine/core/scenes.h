#pragma once
// Scenes by name. Load completes at the start of the next frame: every object of the old
// scene is destroyed (their OnDestroy runs), then the new scene's objects are created.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Scenes {
public:
    using Builder = std::function<void()>;

    // A scene built by code (placeholders, tests).
    static void Register(std::string name, Builder build);
    // Where scene files come from (the resource store installs one).
    static void SetFileSource(std::function<Builder(std::string_view name)> source);

    static bool Exists(std::string_view name);
    // Single-scene load; an unknown name logs an error and loads nothing.
    static bool Load(std::string name);
    static const std::string& ActiveName();
    static bool LoadPending();
    static uint64_t LoadCount();
    // A loading cover stands over the scene that loaded last: its settled look is not on
    // screen yet. A new load lifts it by itself.
    static void SetCovered(bool covered);
    static bool Covered();

    // Frame loop: completes a pending load; true when one happened.
    static bool CompletePendingLoad();
    static void Reset();
};

enum class StartupPhase { BeforeSceneLoad, AfterSceneLoad };

// Static start-up hooks, run once each, in registration order, per phase.
class StartupHooks {
public:
    static void Register(StartupPhase phase, std::string name, std::function<void()> hook);
    static void Run(StartupPhase phase);
    static bool HasRun(StartupPhase phase);
    static void Reset();
};

}  // namespace engine
