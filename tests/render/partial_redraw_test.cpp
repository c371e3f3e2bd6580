// A frame drawn only where it changed shows the very pixels of the same frame drawn whole: a
// seeded scene of moving, growing, turning, fading and vanishing pictures is played twice, once
// each way, and every frame is compared byte for byte.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "engine/backend/backend.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_module.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/still_frames.h"
#include "engine/render/texture.h"
#include "engine/testing/test_runner.h"

using namespace engine;

namespace {

// Builds an opaque test picture with a half-clear rim: red ramps across, green ramps down. Both
// sides must be at least 2, since the ramps divide by w - 1 and h - 1; the smallest asked for here
// is 30 by 20.
Bitmap Pattern(int w, int h, int seed) {
    Bitmap b;
    b.width = w;
    b.height = h;
    b.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &b.rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / (w - 1));
            p[1] = static_cast<uint8_t>(y * 255 / (h - 1));
            // The seed shifts blue, so pictures differ even where their ramps agree: x 10, y 5,
            // seed 2 gives 70 + 65 + 62 = 197, and sums past 255 wrap.
            p[2] = static_cast<uint8_t>((x * 7 + y * 13 + seed * 31) % 256);
            // A soft rim, as the game's pictures have.
            p[3] = static_cast<uint8_t>(x == 0 || y == 0 || x == w - 1 || y == h - 1 ? 90 : 255);
        }
    return b;
}

// What one run leaves behind for comparison. Both counts stay 0 if the device turns out not to be
// a StillFrames.
struct Played {
    std::vector<std::vector<uint8_t>> frames;
    uint64_t partial = 0, presented = 0;
};

// Plays the whole scene once in a backend of its own. The flag reaches only the window options and
// never the random draws, so two calls with one seed make the same changes in the same frames. A
// draw added under a condition on the flag would break the comparison.
Played Play(bool partialRedraw, uint64_t seed) {
    Played run;
    TestRunner runner;
    InstallRenderModule();
    SortingLayers::Set({"Default", "Effects"});
    WindowOptions o;
    o.headless = true;
    o.width = 320;
    o.height = 200;
    o.partialRedraw = partialRedraw;
    EXPECT_TRUE(SdlBackend::Start(o));
    auto* camObj = SceneObject::Create("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->GetTransform().SetLocalPosition({0, 0, -10});
    auto* camera = camObj->AddComponent<Camera>();
    camera->orthographicSize = 1;
    camera->backgroundColor = {0.2f, 0.3f, 0.4f, 1};

    std::mt19937_64 rng(seed);
    // A new distribution for each call carries nothing over, so a value depends only on the
    // generator's state. Inside braces the calls run left to right, which fixes the order of x and
    // y.
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    std::vector<SpriteRenderer*> sprites;
    const std::array<float, 4> ppus = {37, 60, 100, 260};
    for (int i = 0; i < 12; ++i) {
        auto* obj = SceneObject::Create("picture");
        obj->GetTransform().SetLocalPosition({uniform(-1.8f, 1.8f), uniform(-1.1f, 1.1f), 0});
        auto* r = obj->AddComponent<SpriteRenderer>();
        r->sprite = Sprite::FromImage(Pattern(30 + 7 * i, 20 + 5 * i, i), {0.5f, 0.5f}, ppus[i % ppus.size()]);
        // Pictures 0, 3, 6 and 9 go to the other layer, so overlaps are settled by layer as well
        // as by order.
        r->sortingLayerName = i % 3 == 0 ? "Effects" : "Default";
        r->sortingOrder = i;
        sprites.push_back(r);
    }
    // Pictures of one atlas next in order draw as one batch of quads.
    auto shared = Sprite::FromImage(Pattern(40, 30, 99), {0.5f, 0.5f}, 80);
    for (int i = 0; i < 5; ++i) {
        auto* obj = SceneObject::Create("part");
        obj->GetTransform().SetLocalPosition({uniform(-1.6f, 1.6f), uniform(-0.9f, 0.9f), 0});
        auto* r = obj->AddComponent<SpriteRenderer>();
        r->sprite = shared;
        // 50 lies beyond the orders 0 to 11 given above, so none of those pictures falls between
        // the five parts.
        r->sortingOrder = 50;
        sprites.push_back(r);
    }
    for (int frame = 0; frame < 160; ++frame) {
        // Most frames change one or two pictures; now and then none, or the background.
        const int changes = static_cast<int>(rng() % 3);
        for (int c = 0; c < changes; ++c) {
            // Hidden pictures can be picked too, and one picture can be picked twice in a frame.
            SpriteRenderer* r = sprites[rng() % sprites.size()];
            Transform& t = r->GetSceneObject().GetTransform();
            // Two of the six outcomes move the picture, so moves come up twice as often as any
            // other change.
            switch (rng() % 6) {
                case 0:
                case 1: {
                    Vector3 p = t.LocalPosition();
                    // Steps add up from the current place with no limit, whereas scale and
                    // rotation below are replaced outright.
                    t.SetLocalPosition({p.x + uniform(-0.07f, 0.07f), p.y + uniform(-0.05f, 0.05f), 0});
                    break;
                }
                case 2: {
                    const float s = uniform(0.6f, 1.6f);
                    t.SetLocalScale({s, s, 1});  // a new size: scaled afresh, then from a copy
                    break;
                }
                case 3: t.SetLocalRotation(uniform(-40.0f, 40.0f)); break;
                case 4: r->color = {1, uniform(0.5f, 1), 1, uniform(0.3f, 1)}; break;
                case 5: r->GetSceneObject().SetActive(!r->GetSceneObject().ActiveSelf()); break;
            }
        }
        // True at frames 69 and 139 of the 160.
        if (frame % 70 == 69) camera->backgroundColor = {uniform(0, 1), 0.3f, 0.4f, 1};
        runner.Frame();
        auto shown = SdlBackend::Device()->ReadPixels();
        EXPECT_TRUE(shown.has_value());
        // A failed read still adds an empty entry, so indexes keep matching frame numbers in both
        // runs.
        run.frames.push_back(shown ? shown->rgba : std::vector<uint8_t>{});
    }
    auto* still = dynamic_cast<StillFrames*>(SdlBackend::Device());
    EXPECT_NE(still, nullptr);
    // The counts are copied out while the backend is still running, before Stop.
    if (still) {
        run.partial = still->PartialCount();
        run.presented = still->PresentedCount();
    }
    SdlBackend::Stop();
    return run;
}

TEST(PartialRedraw, FramesDrawnWhereTheyChangedAreByteForByteTheWholeFrames) {
    for (uint64_t seed : {1u, 7u, 42u}) {
        SCOPED_TRACE(seed);
        const Played whole = Play(false, seed);
        const Played parts = Play(true, seed);
        // The reference run must not have used partial drawing at all, or the comparison would set
        // it against itself.
        EXPECT_EQ(whole.partial, 0u);
        // Most frames that changed were drawn in part, or the test shows nothing.
        EXPECT_GT(parts.partial * 2, parts.presented);
        ASSERT_EQ(whole.frames.size(), parts.frames.size());
        for (size_t f = 0; f < whole.frames.size(); ++f) {
            // Checked first because the loop below indexes both buffers with one counter.
            ASSERT_EQ(whole.frames[f].size(), parts.frames[f].size());
            size_t differ = 0;
            for (size_t i = 0; i < whole.frames[f].size(); ++i) differ += whole.frames[f][i] != parts.frames[f][i];
            // Counting first gives one message per frame instead of one per byte. The first frame
            // that differs ends the test, so later seeds are not played.
            ASSERT_EQ(differ, 0u) << "frame " << f;
        }
    }
}

}  // namespace
