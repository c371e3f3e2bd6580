// Game figures over the shipped content: the frame in which a menu or the game scene loads
// (the old scene freed, the new one built, its pictures and sounds read and decoded).

#include <benchmark/benchmark.h>

#include "app/game_setup.h"
#include "core/game_controller.h"
#include "engine/audio/audio.h"
#include "engine/backend/backend.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/render/render_module.h"
#include "engine/testing/test_runner.h"

using namespace engine;

namespace {

// Arg 0: the item menu, loaded from the game scene; 1: the game scene with an item, loaded from
// the item menu.
void BM_SceneLoadFrame(benchmark::State& state) {
    Log::SetStderr(false);
    TestRunner runner(TestRunner::Options{.preferences = true, .resourcesRoot = CONSTRUCTOR_RESOURCES_DIR});
    InstallRenderModule();
    NullBackend::Install(1280, 720);
    Audio::Init(AudioOptions::Silent());
    app::RegisterGameTypes();
    app::RegisterStartupHooks();
    runner.Start("PacksScene");
    runner.Frames(10);
    auto& player = GameController::PlayerData();
    player.SetCurrPackKey("ships");
    player.SetCurrItemKey("1");
    const char* measured = state.range(0) == 0 ? "ItemsScene" : "GameScene";
    const char* other = state.range(0) == 0 ? "GameScene" : "ItemsScene";
    for (auto _ : state) {
        state.PauseTiming();
        Scenes::Load(other);
        runner.Frames(3);
        Scenes::Load(measured);
        state.ResumeTiming();
        runner.Frame(1.0f / 60);
    }
    Audio::Shutdown();
}
BENCHMARK(BM_SceneLoadFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
