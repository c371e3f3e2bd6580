// Drawing and input figures: a headless frame of 500 sprites and 50 user-interface elements at
// 1280x720 on the software renderer, one pointer event among 100 colliders, and the
// colouring of a loaded picture's transparent rim.

#include <benchmark/benchmark.h>

#include "engine/backend/backend.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/random.h"
#include "engine/input/collider.h"
#include "engine/input/event_system.h"
#include "engine/render/camera.h"
#include "engine/render/render_module.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/test_runner.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

using namespace engine;

namespace {

// The disc's diameter is the picture's side. At 96 the centre is 48 and the squared radius 2304,
// so in row 48 pixel 0 (48 squared, not below 2304) is clear and pixel 1 (2209) is opaque. Clear
// pixels keep the same colour.
std::shared_ptr<Sprite> Disc(int size) {
    Bitmap b;
    b.width = b.height = size;
    // Pixel writes into this buffer, so it is sized first; the cast makes the product size_t
    // rather than int.
    b.rgba.resize(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = b.Pixel(x, y);
            float dx = x - size / 2.0f, dy = y - size / 2.0f;
            bool in = dx * dx + dy * dy < size * size / 4.0f;
            p[0] = 240;
            p[1] = 160;
            p[2] = 60;
            p[3] = in ? 255 : 0;
        }
    return Sprite::FromImage(std::move(b));
}

void Camera64() {
    auto* cam = SceneObject::Create("cam");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetLocalPosition({0, 0, -10});
    cam->AddComponent<Camera>()->orthographicSize = 6.4f;
}

void BM_HeadlessFrame500Sprites50Ui(benchmark::State& state) {
    Log::SetStderr(false);
    TestRunner runner(TestRunner::Options{.preferences = false, .resourcesRoot = {}});
    InstallRenderModule();
    SortingLayers::Set({"Default", "FinishItem", "DragItem", "Effects"});
    WindowOptions o;
    o.headless = true;
    o.width = 1280;
    o.height = 720;
    SdlBackend::Start(o);
    Camera64();
    // A fixed seed repeats the layout on every run. The turned case draws one more number per
    // sprite, so its positions are not those of the upright case.
    Random::Seed(1);
    auto disc = Disc(96);
    for (int i = 0; i < 500; ++i) {
        auto* s = SceneObject::Create("s");
        // The ranges lie inside the camera's half extents of about 11.4 by 6.4, which keeps every
        // sprite's centre in view.
        s->GetTransform().SetLocalPosition({Random::Range(-11.0f, 11.0f), Random::Range(-6.0f, 6.0f), 0});
        if (state.range(0)) s->GetTransform().SetLocalRotation(Random::Range(0.0f, 360.0f));
        auto* r = s->AddComponent<SpriteRenderer>();
        r->sprite = disc;
        // Seven interleaved orders make creation order differ from drawing order.
        r->sortingOrder = i % 7;
    }
    auto* canvas = SceneObject::Create("Canvas", nullptr, SceneObject::Kind::Rect);
    canvas->AddComponent<Canvas>();
    for (int i = 0; i < 50; ++i) {
        auto* e = SceneObject::Create("ui", &canvas->GetTransform(), SceneObject::Kind::Rect);
        e->GetRectTransform()->SetSizeDelta({80, 40});
        // Ten rows 60 apart, filled in turn. Elements of one row are ten steps, 240 units, apart
        // and 80 wide, so they do not overlap; the last stands at 576, 240.
        e->GetRectTransform()->SetAnchoredPosition({-600.0f + i * 24, -300.0f + (i % 10) * 60});
        e->AddComponent<Image>()->sprite = disc;
    }
    for (auto _ : state) runner.Frame();
    // The function runs again for each repetition and argument, and each run starts the backend
    // itself.
    SdlBackend::Stop();
}
// Argument: 0 upright sprites (blitted), 1 every sprite turned (rasterised as triangles).
BENCHMARK(BM_HeadlessFrame500Sprites50Ui)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PointerEventAmong100Colliders(benchmark::State& state) {
    Log::SetStderr(false);
    TestRunner runner(TestRunner::Options{.preferences = false, .resourcesRoot = {}});
    InstallRenderModule();
    NullBackend::Install(1280, 720);
    Camera64();
    Random::Seed(2);
    for (int i = 0; i < 100; ++i) {
        auto* s = SceneObject::Create("c");
        s->GetTransform().SetLocalPosition({Random::Range(-10.0f, 10.0f), Random::Range(-6.0f, 6.0f), 0});
        // A distinct order for each object leaves no ties where colliders overlap.
        s->AddComponent<SpriteRenderer>()->sortingOrder = i;
        auto* c = s->AddComponent<PolygonCollider2D>();
        std::vector<Vector2> path;
        // 0.5236 radians is 30 degrees, so the twelve corners go once round. Odd ones sit at
        // radius 0.6 and even ones at 1, which makes a concave six-pointed star.
        for (int k = 0; k < 12; ++k)
            path.push_back({std::cos(k * 0.5236f) * (k % 2 ? 0.6f : 1.0f), std::sin(k * 0.5236f) * (k % 2 ? 0.6f : 1.0f)});
        c->SetPath(0, path);
    }
    float x = 0;
    for (auto _ : state) {
        EventSystem::Handle({Input::RawEvent::Type::Down, 0, {640 + x, 360}});
        EventSystem::Handle({Input::RawEvent::Type::Up, 0, {640 + x, 360}});
        // The offset runs 0, 7 and so on to 203, then returns to 0: 30 positions rightward from
        // the window's centre.
        x = x > 200 ? 0 : x + 7;
    }
    // Each pass handles a press and a release, so the reported rate is per event.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_PointerEventAmong100Colliders)->Unit(benchmark::kMicrosecond);

// Colouring the transparent rim of a 2048 x 1024 picture that is a disc on a clear ground
// (as a part or a decoration loads): paid once a picture, when it loads.
void BM_FillTransparentRim2048x1024(benchmark::State& state) {
    Bitmap src;
    src.width = 2048;
    src.height = 1024;
    src.rgba.resize(static_cast<size_t>(src.width) * src.height * 4);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            uint8_t* p = src.Pixel(x, y);
            float dx = x - 1024.0f, dy = y - 512.0f;
            p[0] = 240;
            p[1] = 200;
            p[3] = dx * dx + dy * dy < 500.0f * 500.0f ? 255 : 0;
        }
    for (auto _ : state) {
        state.PauseTiming();
        // The fill changes the bitmap in place, so each pass needs an untouched copy, made while
        // the clock is stopped.
        Bitmap b = src;
        state.ResumeTiming();
        FillTransparentRim(b);
        benchmark::DoNotOptimize(b.rgba.data());
    }
}
BENCHMARK(BM_FillTransparentRim2048x1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
