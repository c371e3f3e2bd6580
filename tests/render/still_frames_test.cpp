// Frames that repeat the picture on screen are not drawn again; anything that could make the
// screen differ (a moved vertex, a changed or vanished texture, an exposed window) draws.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <string>
#include <thread>

#include "engine/backend/backend.h"
#include "engine/core/frame_stats.h"
#include "engine/core/scenes.h"
#include "engine/render/still_frames.h"
#include "engine/render/texture.h"

using namespace engine;

namespace {

// Writes down what reaches the real device.
class LogDevice final : public RenderDevice {
public:
    int Width() const override { return 64; }
    int Height() const override { return 64; }
    void Clear(Color) override { log += "C"; }
    void DrawTriangles(const Texture* t, const std::vector<Vertex>& v, const std::vector<int>&, BlendMode) override {
        log += "D";
        if (t) log += t->Name();
        lastX = v[0].x;
    }
    void SetClip(std::optional<Rect> r) override { log += r ? "K" : "k"; }
    std::optional<Bitmap> ReadPixels() override {
        log += "R";
        return Bitmap{};
    }
    void Present() override { log += "P|"; }
    void Forget(const Texture* t) override { log += "F" + t->Name(); }
    void Released() override { log += "X"; }
    void SpareTime() override { ++spare; }
    std::string log;
    int spare = 0;
    float lastX = 0;
};

const std::vector<int> kTri = {0, 1, 2};
std::vector<Vertex> Tri(float x) { return {{x, 0, 0, 0, {1, 1, 1, 1}}, {x + 1, 0, 1, 0, {1, 1, 1, 1}}, {x, 1, 0, 1, {1, 1, 1, 1}}}; }

void DrawFrame(StillFrames& s, const Texture* t, float x) {
    s.Clear({0, 0, 0, 1});
    s.SetClip(Rect{0, 0, 32, 32});
    s.DrawTriangles(t, Tri(x), kTri, BlendMode::Alpha);
    s.SetClip(std::nullopt);
    s.Present();
}

TEST(StillFrames, OnlyFramesThatDifferReachTheScreen) {
    LogDevice dev;
    StillFrames s(&dev);
    Texture tex(Bitmap{}, "a");
    DrawFrame(s, &tex, 1);
    EXPECT_TRUE(s.LastPresented());
    DrawFrame(s, &tex, 1);
    EXPECT_FALSE(s.LastPresented());
    EXPECT_EQ(dev.log, "kCKDak" "P|");

    dev.log.clear();
    DrawFrame(s, &tex, 2);  // moved
    EXPECT_TRUE(s.LastPresented());
    EXPECT_EQ(dev.lastX, 2);
    tex.SetImage(Bitmap{});  // same pointer, new pixels
    DrawFrame(s, &tex, 2);
    EXPECT_TRUE(s.LastPresented());
    s.Invalidate();  // exposed or shown again
    DrawFrame(s, &tex, 2);
    EXPECT_TRUE(s.LastPresented());
    DrawFrame(s, &tex, 2);
    EXPECT_FALSE(s.LastPresented());
    EXPECT_EQ(s.PresentedCount(), 4u);

    // Reading back draws the frame even when it repeats, and a discarded frame draws nothing.
    dev.log.clear();
    s.DrawTriangles(&tex, Tri(2), kTri, BlendMode::Alpha);
    EXPECT_TRUE(s.ReadPixels());
    s.Present();
    EXPECT_EQ(dev.log, "kDaR" "P|");
    dev.log.clear();
    s.DrawTriangles(&tex, Tri(9), kTri, BlendMode::Alpha);
    s.Discard();
    EXPECT_EQ(dev.log, "");
}

TEST(StillFrames, ATextureGoingAwayIsDrawnFirstAndItsAddressNeverPassesForIt) {
    LogDevice dev;
    StillFrames s(&dev);
    Texture keep(Bitmap{}, "k");
    DrawFrame(s, &keep, 1);
    dev.log.clear();
    {
        Texture gone(Bitmap{}, "g");
        s.DrawTriangles(&gone, Tri(1), kTri, BlendMode::Alpha);
        s.Forget(&gone);  // as its destructor does through the current device
        s.DrawTriangles(&keep, Tri(1), kTri, BlendMode::Alpha);
        s.Present();
    }
    EXPECT_EQ(dev.log, "kDgFgDk" "P|");
    // The same commands again after a texture was forgotten: drawn, since a new texture may
    // live at the old one's address.
    s.Forget(&keep);
    DrawFrame(s, &keep, 1);
    EXPECT_TRUE(s.LastPresented());
}

// The first frame of a new scene makes the device forget the pictures only the last scene drew,
// then tells it so (it gives their memory back) before the new frame's pictures are drawn.
TEST(StillFrames, ANewSceneForgetsTheLastScenesPicturesAndLetsTheDeviceGiveThemBack) {
    Scenes::Register("First", [] {});
    Scenes::Register("Second", [] {});
    LogDevice dev;
    StillFrames s(&dev);
    Bitmap px;
    px.width = px.height = 2;
    px.rgba.assign(16, 255);
    auto decode = [px]() -> std::optional<Bitmap> { return px; };
    Texture shared(Bitmap(px), "s");
    Texture old(2, 2, decode, "o");
    ASSERT_TRUE(Scenes::Load("First"));
    Scenes::CompletePendingLoad();
    (void)old.GetImage();  // decoded at hand, as a drawn picture is
    s.DrawTriangles(&old, Tri(1), kTri, BlendMode::Alpha);
    s.DrawTriangles(&shared, Tri(1), kTri, BlendMode::Alpha);
    s.Present();
    ASSERT_TRUE(Scenes::Load("Second"));
    Scenes::CompletePendingLoad();
    dev.log.clear();
    s.DrawTriangles(&shared, Tri(2), kTri, BlendMode::Alpha);
    s.Present();
    EXPECT_EQ(dev.log, "FoX" "kDs" "P|");
    // A later frame of the same scene forgets nothing.
    dev.log.clear();
    s.DrawTriangles(&shared, Tri(3), kTri, BlendMode::Alpha);
    s.Present();
    EXPECT_EQ(dev.log, "kDs" "P|");
    Scenes::Reset();
}

// What the device puts off (giving back the last scene's pages) waits for a frame with time to
// spare: a long frame, such as the one that loaded a scene, does not take it on top of its own
// work; the next frame, short or held back for the new pictures, does.
TEST(StillFrames, TheDevicesPutOffWorkWaitsForAFrameWithTimeToSpare) {
    auto longFrame = [] {
        FrameStats::FrameStart();
        std::this_thread::sleep_for(std::chrono::milliseconds(7));
    };
    LogDevice dev;
    StillFrames s(&dev);
    FrameStats::Begin(0);  // frames not timed: each has time to spare
    DrawFrame(s, nullptr, 1);
    EXPECT_EQ(dev.spare, 1);
    longFrame();
    DrawFrame(s, nullptr, 2);
    EXPECT_EQ(dev.spare, 1);

    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    Bitmap px;
    px.width = px.height = 2;
    px.rgba.assign(16, 255);
    Texture slow(2, 2, [px, open]() -> std::optional<Bitmap> {
        open.wait();
        return px;
    }, "slow");
    longFrame();
    DrawFrame(s, &slow, 3);
    EXPECT_TRUE(s.LastHeld());
    EXPECT_EQ(dev.spare, 1);
    FrameStats::Begin(0);
    DrawFrame(s, &slow, 3);
    EXPECT_TRUE(s.LastHeld());
    EXPECT_EQ(dev.spare, 2);
    gate.set_value();
    while (!slow.Prefetch()) std::this_thread::yield();
    DrawFrame(s, &slow, 3);
    EXPECT_TRUE(s.LastPresented());
}

// A device with work to make before each texture's first draw: `left` pieces of 100 pixels,
// or a picture still decoding (`waiting`). Drawing a texture with work left is the fault.
class PreparingDevice final : public RenderDevice {
public:
    int Width() const override { return 64; }
    int Height() const override { return 64; }
    void Clear(Color) override {}
    void DrawTriangles(const Texture* t, const std::vector<Vertex>&, const std::vector<int>&, BlendMode) override {
        if (t && (left[t] > 0 || waiting[t])) ++drawnUnready;
        if (t) drawn += t->Name();
    }
    void SetClip(std::optional<Rect>) override {}
    std::optional<Bitmap> ReadPixels() override { return Bitmap{}; }
    void Present() override { ++presents; }
    void Forget(const Texture*) override {}
    Prepared PrepareDraw(const Texture* t, std::span<const Vertex>, std::span<const int>, size_t pixels) override {
        EXPECT_GT(pixels, 0u);
        if (waiting[t]) return {0, true};
        if (left[t] == 0) return {};
        --left[t];
        ++made;
        return {100};
    }
    std::map<const Texture*, int> left;
    std::map<const Texture*, bool> waiting;
    int made = 0, presents = 0, drawnUnready = 0;
    std::string drawn;
};

// What a new picture's first draw would make is made behind the old screen, within the pixels
// a frame may spend, and the frame shows once all of it is there; a picture still decoding
// holds it too, but never beyond the frames a screen may be held.
TEST(StillFrames, APictureShowsOnlyOnceWhatItsFirstDrawNeedsIsMadeAFewPiecesAFrame) {
    PreparingDevice dev;
    StillFrames s(&dev, 250);  // three pieces a frame
    Texture old(Bitmap{}, "o"), fresh(Bitmap{}, "f"), late(Bitmap{}, "l");
    auto frame = [&](const Texture* t) {
        s.DrawTriangles(t, Tri(1), kTri, BlendMode::Alpha);
        s.Present();
    };
    frame(&old);
    ASSERT_EQ(dev.presents, 1);

    dev.left[&fresh] = 7;
    frame(&fresh);
    EXPECT_TRUE(s.LastHeld());
    EXPECT_EQ(dev.made, 3);
    frame(&fresh);
    EXPECT_TRUE(s.LastHeld());
    EXPECT_EQ(dev.made, 6);
    EXPECT_EQ(dev.presents, 1);  // the old screen stays meanwhile
    frame(&fresh);
    EXPECT_TRUE(s.LastPresented());
    EXPECT_EQ(dev.made, 7);
    frame(&fresh);  // nothing left to make: the same frame is not drawn again
    EXPECT_FALSE(s.LastPresented());
    EXPECT_EQ(dev.made, 7);

    dev.waiting[&late] = true;
    for (int i = 0; i < 3; ++i) {
        frame(&late);
        EXPECT_TRUE(s.LastHeld());
    }
    dev.waiting[&late] = false;
    frame(&late);
    EXPECT_TRUE(s.LastPresented());
    EXPECT_EQ(dev.drawn, "ofl");
    EXPECT_EQ(dev.drawnUnready, 0);

    // A picture that never arrives holds the screen for a quarter of a second at most.
    Texture never(Bitmap{}, "n");
    dev.waiting[&never] = true;
    int held = 0;
    while (held < 100) {
        frame(&never);
        if (!s.LastHeld()) break;
        ++held;
    }
    EXPECT_EQ(held, 15);
    EXPECT_TRUE(s.LastPresented());
}

TEST(RendererChoice, SoftwareGlDriversCountAsNoGpu) {
    for (const char* gl : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 swrast",
                           "Software Rasterizer"})
        EXPECT_TRUE(IsSoftwareGl(gl)) << gl;
    for (const char* gl : {"AMD Radeon Graphics (renoir, LLVM 15.0.6, DRM 3.49, 6.1.0)",
                           "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "virgl (AMD Radeon)", ""})
        EXPECT_FALSE(IsSoftwareGl(gl)) << gl;
}

}  // namespace
