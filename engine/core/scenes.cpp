/*
 * Keeps a table of scene builders and carries out scene changes in two steps. A load request only
 * records a name; the frame loop later completes it by unloading the old scene, opening a new one
 * and running its builder. Start-up hooks are kept in a separate list and run at most once per
 * phase until a reset. Both parts hold their state in function-local statics, created on first
 * use, so registering from static initialisers works.
 */
#include "engine/core/scenes.h"

#include <exception>
#include <map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace engine {
namespace {
struct SceneState {
    std::map<std::string, Scenes::Builder, std::less<>> registered;
    std::function<Scenes::Builder(std::string_view)> fileSource;
    std::string active;
    std::string pending;
    bool hasPending = false;
    bool unloading = false;
    uint64_t loads = 0;
    uint64_t coveredLoad = 0;  // the load a cover stands over; 0 for none
};
SceneState& S() {
    static SceneState s;
    return s;
}

struct Hook {
    StartupPhase phase;
    std::string name;
    std::function<void()> fn;
};
struct HookState {
    std::vector<Hook> hooks;
    bool ranBefore = false, ranAfter = false;
};
HookState& H() {
    static HookState h;
    return h;
}

// A registered builder wins over the file source. The result is empty when neither knows the name,
// which is what Exists tests.
Scenes::Builder FindBuilder(std::string_view name) {
    auto it = S().registered.find(name);
    if (it != S().registered.end()) return it->second;
    if (S().fileSource) return S().fileSource(name);
    return {};
}
}  // namespace

void Scenes::Register(std::string name, Builder build) {
    S().registered[std::move(name)] = std::move(build);
}
void Scenes::SetFileSource(std::function<Builder(std::string_view)> source) {
    S().fileSource = std::move(source);
}
bool Scenes::Exists(std::string_view name) { return static_cast<bool>(FindBuilder(name)); }

bool Scenes::Load(std::string name) {
    if (S().unloading) {
        // An object of the scene being left cannot send the game somewhere else on its way out.
        Log::Info("Scene '", name, "' asked for while the old scene is being unloaded; ignored");
        return false;
    }
    if (!Exists(name)) {
        Log::Error("Scene '", name, "' couldn't be loaded: there is no scene of that name");
        return false;
    }
    // A second request before the load completes replaces the first, so the last name wins.
    S().pending = std::move(name);
    S().hasPending = true;
    return true;
}

const std::string& Scenes::ActiveName() { return S().active; }
bool Scenes::LoadPending() { return S().hasPending; }
uint64_t Scenes::LoadCount() { return S().loads; }

// Storing the load number makes the cover expire: set at load 3, it stops matching once the count
// reaches 4. Before the first load it stores 0, which means no cover.
void Scenes::SetCovered(bool covered) { S().coveredLoad = covered ? S().loads : 0; }

bool Scenes::Covered() { return S().coveredLoad != 0 && S().coveredLoad == S().loads; }

bool Scenes::CompletePendingLoad() {
    SceneState& s = S();
    if (!s.hasPending) return false;
    // Cleared before the builder runs, so a Load made by the builder stays pending for the next
    // call. The name is copied because such a Load overwrites pending.
    s.hasPending = false;
    std::string name = s.pending;
    Builder build = FindBuilder(name);
    s.unloading = true;
    World::UnloadScene();
    s.unloading = false;
    World::BeginScene();
    s.active = name;
    Time::OnSceneLoaded();
    // Counted before building, so a builder that calls SetCovered marks its own load.
    ++s.loads;
    if (build) {
        try {
            build();
        } catch (const std::exception& e) {
            Log::Exception("Loading scene '", name, "' threw: ", e.what());
        }
    }
    Log::Info("Scene '", name, "' loaded");
    return true;
}

void Scenes::Reset() {
    SceneState& s = S();
    s.registered.clear();
    s.fileSource = nullptr;
    s.active.clear();
    s.pending.clear();
    s.hasPending = false;
    s.loads = 0;
    s.coveredLoad = 0;
}

void StartupHooks::Register(StartupPhase phase, std::string name, std::function<void()> hook) {
    H().hooks.push_back({phase, std::move(name), std::move(hook)});
}

void StartupHooks::Run(StartupPhase phase) {
    bool& ran = phase == StartupPhase::BeforeSceneLoad ? H().ranBefore : H().ranAfter;
    if (ran) return;
    // Set before the hooks run, so a nested Run of this phase returns at once.
    ran = true;
    // Copy: a hook may register more hooks; those wait for a later phase run.
    std::vector<Hook> hooks = H().hooks;
    for (auto& h : hooks) {
        if (h.phase != phase || !h.fn) continue;
        Log::Info("Start-up hook ", h.name);
        try {
            h.fn();
        } catch (const std::exception& e) {
            Log::Exception("Start-up hook ", h.name, " threw: ", e.what());
        }
    }
}

bool StartupHooks::HasRun(StartupPhase phase) {
    return phase == StartupPhase::BeforeSceneLoad ? H().ranBefore : H().ranAfter;
}

void StartupHooks::Reset() { H() = HookState{}; }

}  // namespace engine
