// Engine core figures: instantiating a template, a frame full of waiting routines,
// preference writes.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/data/component_registry.h"
#include "engine/data/fields.h"
#include "engine/data/preferences.h"
#include "engine/data/template.h"
#include "engine/testing/test_runner.h"

using namespace engine;

namespace {

// The int, float and reference members give instantiation plain values to copy as well as a link
// between objects to resolve.
struct Piece : Component {
    int _id = 0;
    float _speed = 1;
    Ref<Transform> _target;
    void Fields(FieldVisitor& v) override {
        Field(v, "_id", _id);
        Field(v, "_speed", _speed);
        Field(v, "_target", _target);
    }
};

// The count includes the root: 200 gives the root and children p1 to p199. Every child's _target
// names p1, p1 itself included, and 1 or less leaves the children array empty.
std::string TemplateText(int objects) {
    std::string children;
    for (int i = 1; i < objects; ++i) {
        // JSON allows no trailing comma, so the separator goes before each child but the first.
        if (i > 1) children += ",";
        children += R"({"name":"p)" + std::to_string(i) +
                    R"(","transform":{"position":[1,2,0]},"components":[{"type":"Piece","_id":)" +
                    std::to_string(i) + R"(,"_target":"p1"}]})";
    }
    return R"({"$type":"Template","root":{"name":"root","components":[{"type":"Piece"}],"children":[)" +
           children + "]}}";
}

void BM_Instantiate200(benchmark::State& state) {
    Log::SetStderr(false);
    TestRunner runner(TestRunner::Options{.preferences = false, .resourcesRoot = {}});
    ComponentRegistry::Register<Piece>("Piece");
    auto tpl = Template::Parse(TemplateText(200), "bench");
    for (auto _ : state) {
        SceneObject* obj = Instantiate(*tpl);
        benchmark::DoNotOptimize(obj);
        // Teardown is untimed, and flushing here keeps destroyed objects from piling up over the
        // passes.
        state.PauseTiming();
        DestroyNow(obj);
        World::FlushDestroys();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(tpl->ObjectCount());
}
BENCHMARK(BM_Instantiate200)->Unit(benchmark::kMicrosecond);

struct Waiter : Component {
    Routine Wait() {
        // A billion seconds is over 31 years, so the routine stays suspended for the whole run.
        for (;;) co_await Seconds{1e9f};
    }
};

void BM_FrameWith10000SuspendedRoutines(benchmark::State& state) {
    Log::SetStderr(false);
    TestRunner runner(TestRunner::Options{.preferences = false, .resourcesRoot = {}});
    auto* w = SceneObject::Create("w")->AddComponent<Waiter>();
    // Starting the routines happens before the timed loop, which measures frames alone.
    for (int i = 0; i < 10000; ++i) w->StartRoutine(w->Wait());
    for (auto _ : state) runner.Frame();
    state.counters["routines"] = static_cast<double>(RoutineScheduler::RunningCount());
}
BENCHMARK(BM_FrameWith10000SuspendedRoutines)->Unit(benchmark::kMicrosecond);

void BM_1000PreferenceWrites(benchmark::State& state) {
    Log::SetStderr(false);
    TestRunner runner;
    int n = 0;
    for (auto _ : state) {
        // The keys cycle through 50 names, so each is written 20 times a pass, and n++ makes every
        // write carry a new value: key0 gets 0, 50, 100.
        for (int i = 0; i < 1000; ++i) Preferences::SetInt("key" + std::to_string(i % 50), n++);
    }
}
// A fixed three passes, 3000 writes, replaces the library's own choice of count.
BENCHMARK(BM_1000PreferenceWrites)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
