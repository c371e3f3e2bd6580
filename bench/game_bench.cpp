// Game figures over the shipped content: the frame in which a menu or the game scene loads
// (the old scene freed, the new one built, its pictures and sounds read and decoded), and the
// garage with a small and a huge collection: the time until it is open, and its frames while
// pages are turned.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/game_setup.h"
#include "cars/car_scene_controller.h"
#include "cars/cars_data.h"
#include "cars/cars_saves.h"
#include "core/data.h"
#include "core/game_controller.h"
#include "engine/audio/audio.h"
#include "engine/backend/backend.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/data/preferences.h"
#include "engine/render/render_module.h"
#include "engine/testing/test_runner.h"

using namespace engine;

namespace {

// One game for every figure: the game's process-wide services are set up once, as in the
// program (a second start in one process is not something the game does).
struct GameRun {
    TestRunner runner{TestRunner::Options{.preferences = true, .resourcesRoot = CONSTRUCTOR_RESOURCES_DIR}};
    GameRun() {
        Log::SetStderr(false);
        InstallRenderModule();
        NullBackend::Install(1280, 720);
        Audio::Init(AudioOptions::Silent());
        app::RegisterGameTypes();
        app::RegisterStartupHooks();
        runner.Start("PacksScene");
        runner.Frames(10);
    }
    // Loads the garage and runs frames until its cars are laid out; the frames it took.
    int Open() {
        Scenes::Load("CarScene");
        int frames = 0;
        CarScene::CarSceneController* g = nullptr;
        for (; frames < 600; ++frames) {
            runner.Frame(1.0f / 60);
            g = SceneObject::FindObjectOfType<CarScene::CarSceneController>();
            if (g && g->Loaded()) break;
        }
        return frames + 1;
    }
};

GameRun& Game() {
    static auto* run = new GameRun;  // never torn down: the process ends with it
    return *run;
}

// Arg 0: the item menu, loaded from the game scene; 1: the game scene with an item, loaded from
// the item menu.
void BM_SceneLoadFrame(benchmark::State& state) {
    TestRunner& runner = Game().runner;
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
}
BENCHMARK(BM_SceneLoadFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A collection of n cars of every model, stored as a prize stores it.
void OwnCars(int n) {
    const Car::CarsData& catalogue = *GameController::Data().CarData();
    std::vector<Car::CarsData::CarInfo> cars;
    cars.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const auto model = static_cast<Car::CarsData::Cars>(i % 15);
        const bool hood = catalogue.GetCount(model, Car::CarsData::CarPart::Hood) > 0;
        cars.emplace_back(model, 1 + i % 10, 1 + i % 10, 0, hood ? 0 : -1, 0);
    }
    auto& saves = GameController::PlayerData().CarSaves();
    saves.ClearSaves();
    saves.AddNew(cars);
}


// Arg: the cars in the collection. From the tap that loads the garage until its cars stand on
// their pages (the loading cover then stays its authored minimum): the goal is within a
// second for 100 000 cars.
void BM_GarageOpen(benchmark::State& state) {
    GameRun& run = Game();
    OwnCars(static_cast<int>(state.range(0)));
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Scenes::Load("PacksScene");
        run.runner.Frames(3);
        state.ResumeTiming();
        frames = run.Open();
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_GarageOpen)->Arg(8)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Args: the cars in the collection, and whether pages are turned. One frame of the open
// garage, at rest or with an arrow tapped every 30 frames towards the first page and back
// (with many cars each turn builds the next page's buttons and lets the far ones go). The
// goals: the longest frame ("max_ms") under 16.7 ms, and the mean within 20 % of the garage
// of 8 cars doing the same.
void BM_GarageFrame(benchmark::State& state) {
    GameRun& run = Game();
    OwnCars(static_cast<int>(state.range(0)));
    run.Open();
    run.runner.RunFor(2.2f);  // the cover gone
    auto* pages = SceneObject::FindObjectOfType<CarScene::PageController>();
    pages->MoveToLastPage();
    run.runner.Frames(2);
    int frame = 0;
    bool left = true;
    double longest = 0;
    for (auto _ : state) {
        if (state.range(1) && ++frame % 30 == 0) {
            if (left && pages->curr == 0) left = false;
            if (!left && pages->curr == pages->_countFrames - 1) left = true;
            left ? pages->ClickArrowL() : pages->ClickArrowR();
        }
        const auto start = std::chrono::steady_clock::now();
        run.runner.Frame(1.0f / 60);
        longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["max_ms"] = longest;
}
BENCHMARK(BM_GarageFrame)
    ->ArgNames({"cars", "turning"})
    ->Args({8, 0})
    ->Args({100000, 0})
    ->Args({8, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000);

// The collection of 100 000 cars read back from its stored text, as on the first visit to the
// garage or the prize of a run.
void BM_CollectionRead(benchmark::State& state) {
    Game();  // the game started
    OwnCars(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Car::CarsSaves saves;
        saves.Ini();
        benchmark::DoNotOptimize(saves.CarsInfo().size());
    }
}
BENCHMARK(BM_CollectionRead)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
