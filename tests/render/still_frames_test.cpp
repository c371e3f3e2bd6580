// Frames that repeat the picture on screen are not drawn again; anything that could make the
// screen differ (a moved vertex, a changed or vanished texture, an exposed window) draws.

#include <gtest/gtest.h>

#include <string>

#include "engine/backend/backend.h"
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
    std::string log;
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

TEST(RendererChoice, SoftwareGlDriversCountAsNoGpu) {
    for (const char* gl : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 swrast",
                           "Software Rasterizer"})
        EXPECT_TRUE(IsSoftwareGl(gl)) << gl;
    for (const char* gl : {"AMD Radeon Graphics (renoir, LLVM 15.0.6, DRM 3.49, 6.1.0)",
                           "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "virgl (AMD Radeon)", ""})
        EXPECT_FALSE(IsSoftwareGl(gl)) << gl;
}

}  // namespace
