// The parents' own pictures: preparing a drawing (the tractor sample, and a 1 MB drawing of 9
// parts) on one core, beside the bare program's start measured in the same run; and a start
// from the prepared-pictures store beside a built-in item's load. Goals: the 1 MB drawing
// within 3 s; the start from the store within 1.5 x the built-in item's load.

#include <benchmark/benchmark.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/game_setup.h"
#include "engine/audio/audio.h"
#include "engine/backend/backend.h"
#include "engine/core/log.h"
#include "engine/data/resource_store.h"
#include "engine/data/template.h"
#include "engine/render/render_module.h"
#include "engine/testing/test_runner.h"
#include "my_pictures/library.h"
#include "my_pictures/prepare.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace engine;

namespace {

fs::path ProgramDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Nine parts side by side, each a group of many curved strokes (as a scanned and traced
// drawing has), about 1 MB in all.
std::string BigDrawing() {
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 900 700\">";
    for (int part = 0; part < 9; ++part) {
        int cx = 150 + (part % 3) * 300, cy = 120 + (part / 3) * 230;
        s += "<g id=\"p" + std::to_string(part) + "\">";
        s += "<circle cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\" r=\"100\" fill=\"#" +
             std::to_string(300 + part * 70) + "\"/>";
        for (int k = 0; k < 175; ++k) {
            s += "<path fill=\"none\" stroke=\"#2b2140\" stroke-width=\"1.5\" d=\"M" + std::to_string(cx - 90) + " " +
                 std::to_string(cy - 90 + (k % 180));
            for (int q = 0; q < 18; ++q)
                s += " c 3.1," + std::to_string((k + q) % 7 - 3) + ".5 6.7,-2.25 10.125," + std::to_string((q % 5) - 2) + ".75";
            s += "\"/>";
        }
        s += "</g>";
    }
    return s + "</svg>";
}

void OneCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    sched_setaffinity(0, sizeof set, &set);
}

// The bare SDL2 program (bench/floor) started off screen for one frame, and waited for.
void BM_FloorStart(benchmark::State& state) {
    std::string floor = (ProgramDir() / "floor").string();
    for (auto _ : state) {
        std::vector<char*> argv = {floor.data(), const_cast<char*>("--headless"), const_cast<char*>("--frames"),
                                   const_cast<char*>("1"), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, floor.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("bench/floor cannot be started");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
}
BENCHMARK(BM_FloorStart)->Unit(benchmark::kMillisecond)->Iterations(5);

// Arg 0: the tractor sample; 1: the 1 MB drawing of 9 parts.
void BM_MyPicturePrepare(benchmark::State& state) {
    OneCore();
    const std::string bytes = state.range(0) == 0
                                  ? ReadAll(fs::path(CONSTRUCTOR_RESOURCES_DIR) / "Samples" / "tractor.svg")
                                  : BigDrawing();
    state.counters["KiB"] = static_cast<double>(bytes.size()) / 1024;
    for (auto _ : state) {
        MyPictures::PrepareResult r = MyPictures::Prepare(bytes);
        if (!r.prepared) {
            state.SkipWithError(r.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_MyPicturePrepare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// A second start: the tractor read back from the store, mounted and its template loaded,
// against a built-in item's template and sprites loaded from the resource store.
void BM_MyPictureFromStoreVsBuiltIn(benchmark::State& state) {
    TestRunner runner{TestRunner::Options{.preferences = true, .resourcesRoot = CONSTRUCTOR_RESOURCES_DIR}};
    Log::SetStderr(false);
    InstallRenderModule();
    NullBackend::Install(1280, 720);
    app::RegisterGameTypes();
    std::FILE* out = std::fopen("/dev/null", "w");
    MyPictures::AddPictures(runner.DataDir(), {(fs::path(CONSTRUCTOR_RESOURCES_DIR) / "Samples" / "tractor.svg").string()},
                            out);
    std::fclose(out);
    double mine = 0, builtIn = 0;
    MyPictures::Library::Open(runner.DataDir());
    for (auto _ : state) {
        // From the folder's first look (the program has the store open from its start) until
        // the template is at hand.
        auto t0 = std::chrono::steady_clock::now();
        MyPictures::Library::Poll(true);
        MyPictures::Library::WaitIdle();
        MyPictures::Library::Poll();
        auto tpl = ResourceStore::Load<Template>("Prefabs/myPictures/tractor");
        if (!tpl) {
            state.SkipWithError("the prepared tractor was not found");
            break;
        }
        auto t1 = std::chrono::steady_clock::now();
        auto other = ResourceStore::Load<Template>("Prefabs/vehicles/0");
        auto t2 = std::chrono::steady_clock::now();
        mine += std::chrono::duration<double, std::milli>(t1 - t0).count();
        builtIn += std::chrono::duration<double, std::milli>(t2 - t1).count();
        state.PauseTiming();
        tpl.reset();
        other.reset();
        MyPictures::Library::Close();
        ResourceStore::Unload("Prefabs/vehicles/0");
        ResourceStore::UnloadUnused();
        MyPictures::Library::Open(runner.DataDir());
        state.ResumeTiming();
    }
    MyPictures::Library::Close();
    const double n = static_cast<double>(state.iterations());
    state.counters["store_ms"] = mine / n;
    state.counters["builtin_ms"] = builtIn / n;
    state.counters["ratio"] = builtIn > 0 ? mine / builtIn : 0;
}
BENCHMARK(BM_MyPictureFromStoreVsBuiltIn)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
