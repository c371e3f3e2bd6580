// Pictures decode on worker threads: each result comes back to its own ticket on the caller's
// thread, a broken picture gives an empty one (never a crash), and a frame whose pictures are
// still on their way keeps the old screen rather than showing part of the new one.

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>

#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/data/resource_store.h"
#include "engine/render/still_frames.h"
#include "engine/render/texture.h"

using namespace engine;

namespace {

Bitmap Plain(int w, int h, uint8_t shade) {
    Bitmap b;
    b.width = w;
    b.height = h;
    b.rgba.assign(size_t(w) * size_t(h) * 4, shade);
    return b;
}

// Waits, without a clock, until the queue has finished the ticket.
void AwaitFinished(DecodeQueue& q, uint64_t ticket) {
    while (!q.Finished(ticket)) std::this_thread::yield();
}

class CountingDevice final : public RenderDevice {
public:
    int Width() const override { return 16; }
    int Height() const override { return 16; }
    void Clear(Color) override {}
    void DrawTriangles(const Texture* t, const std::vector<Vertex>&, const std::vector<int>&, BlendMode) override {
        if (t) seen = t->GetImage().width;
    }
    void SetClip(std::optional<Rect>) override {}
    std::optional<Bitmap> ReadPixels() override { return Bitmap{}; }
    void Present() override { ++presents; }
    void Forget(const Texture* t) override { forgotten.push_back(t->Name()); }
    std::vector<std::string> forgotten;
    int presents = 0;
    int seen = 0;
};

void Frame(StillFrames& s, const Texture* t) {
    std::vector<Vertex> v = {{0, 0, 0, 0, {1, 1, 1, 1}}, {1, 0, 1, 0, {1, 1, 1, 1}}, {0, 1, 0, 1, {1, 1, 1, 1}}};
    s.DrawTriangles(t, v, {0, 1, 2}, BlendMode::Alpha);
    s.Present();
}

}  // namespace

TEST(DecodeQueue, ResultsComeBackToTheirTicketsWhateverTheOrder) {
    DecodeQueue q(3);
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    std::vector<uint64_t> tickets;
    for (int i = 1; i <= 12; ++i)
        tickets.push_back(q.Submit([i, open]() -> std::optional<Bitmap> {
            open.wait();
            if (i == 5) throw std::runtime_error("bad picture");
            if (i == 6) return std::nullopt;
            return Plain(i, 1, 0);
        }));
    EXPECT_FALSE(q.Finished(tickets[0]));  // every worker waits at the gate
    gate.set_value();
    for (int i = 12; i >= 1; --i) {
        SCOPED_TRACE(i);
        auto r = q.Take(tickets[size_t(i - 1)]);
        if (i == 5 || i == 6) {
            EXPECT_FALSE(r);
        } else {
            ASSERT_TRUE(r);
            EXPECT_EQ(r->width, i);
        }
    }
    EXPECT_EQ(q.Outstanding(), 0u);
    EXPECT_FALSE(q.Take(tickets[0]));  // a ticket is taken once
}

TEST(DecodeQueue, CancelledJobsLeaveNothingBehindAndTheQueueStopsWithWorkQueued) {
    auto q = std::make_unique<DecodeQueue>(1);
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    std::promise<void> started;
    uint64_t running = q->Submit([&started, open]() -> std::optional<Bitmap> {
        started.set_value();
        open.wait();
        return Plain(1, 1, 0);
    });
    uint64_t queued = q->Submit([] { return std::optional<Bitmap>(Plain(2, 2, 0)); });
    uint64_t kept = q->Submit([] { return std::optional<Bitmap>(Plain(3, 3, 0)); });
    started.get_future().wait();
    q->Cancel(running);
    q->Cancel(queued);
    gate.set_value();
    AwaitFinished(*q, kept);
    EXPECT_EQ(q->Outstanding(), 1u);  // only the one still wanted
    EXPECT_EQ(q->Take(kept)->width, 3);
    EXPECT_EQ(q->Outstanding(), 0u);
    for (int i = 0; i < 20; ++i) q->Submit([] { return std::optional<Bitmap>(Plain(64, 64, 0)); });
    q.reset();  // joins with jobs still queued
}

// A texture from the store decodes on a worker to the same pixels as decoding it outright; a
// picture whose body is broken is empty, and drawing stops asking for it.
TEST(DecodeQueue, StoreTexturesDecodeAheadAndSurviveACorruptFile) {
    ResourceStore::Reset();
    RegisterTextureLoaders();
    Bitmap pic = Plain(40, 30, 200);
    pic.rgba[7] = 0;  // a clear pixel for the rim fill to colour
    std::string png = EncodePng(pic).value();
    ResourceStore::Mount("Sprites/good", "png", png);
    std::string broken = png.substr(0, 40) + std::string(png.size() - 40, '\x5a');
    ResourceStore::Mount("Sprites/broken", "png", broken);

    auto good = ResourceStore::Load<Texture>("Sprites/good");
    auto bad = ResourceStore::Load<Texture>("Sprites/broken");
    ASSERT_TRUE(good && bad);
    EXPECT_EQ(bad->Width(), 40);  // the header is whole
    good->Prefetch();
    bad->Prefetch();
    Bitmap outright = DecodeImage(png).value();
    FillTransparentRim(outright);
    EXPECT_EQ(good->GetImage().rgba, outright.rgba);
    EXPECT_TRUE(good->Prefetch());
    EXPECT_TRUE(bad->GetImage().Empty());
    EXPECT_TRUE(bad->Prefetch());
    EXPECT_TRUE(bad->GetImage().Empty());
    good.reset();
    bad.reset();
    ResourceStore::Reset();
    EXPECT_EQ(DecodeQueue::Shared().Outstanding(), 0u);
}

TEST(DecodeQueue, AFrameWaitingForAPictureKeepsTheOldScreen) {
    CountingDevice device;
    StillFrames still(&device);
    Texture first(Plain(4, 4, 0), "first");
    Frame(still, &first);
    ASSERT_EQ(device.presents, 1);

    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    Texture late(8, 8, [open]() -> std::optional<Bitmap> {
        open.wait();
        return Plain(8, 8, 0);
    }, "late");
    Frame(still, &late);
    EXPECT_TRUE(still.LastHeld());
    EXPECT_FALSE(still.LastPresented());
    EXPECT_EQ(device.presents, 1);
    EXPECT_EQ(device.seen, 4);  // nothing of the new frame reached the screen

    gate.set_value();
    while (!late.Prefetch()) std::this_thread::yield();
    Frame(still, &late);
    EXPECT_TRUE(still.LastPresented());
    EXPECT_EQ(device.presents, 2);
    EXPECT_EQ(device.seen, 8);
}

// A picture the new scene does not draw leaves the device, and decodes again when a later
// scene draws it; one made from pixels alone stays.
TEST(DecodeQueue, PicturesOfScenesLongGoneLeaveTheDevice) {
    Scenes::Reset();
    Scenes::Register("a", [] {});
    CountingDevice device;
    StillFrames still(&device);
    int decodes = 0;
    Texture old(6, 6, [&decodes]() -> std::optional<Bitmap> {
        ++decodes;
        return Plain(6, 6, 9);
    }, "old");
    Texture kept(Plain(2, 2, 0), "kept");  // no file to decode again from: it stays
    auto nextScene = [] {
        Scenes::Load("a");
        Scenes::CompletePendingLoad();
    };
    Frame(still, &old);
    Frame(still, &kept);
    Frame(still, &old);
    EXPECT_TRUE(device.forgotten.empty());  // within a scene everything stays
    nextScene();
    Frame(still, &kept);
    EXPECT_EQ(device.forgotten, std::vector<std::string>{"old"});
    nextScene();
    Frame(still, &kept);
    EXPECT_EQ(device.forgotten.size(), 1u);
    EXPECT_EQ(decodes, 1);
    while (!old.Prefetch()) std::this_thread::yield();
    EXPECT_EQ(old.GetImage().width, 6);
    EXPECT_EQ(decodes, 2);
    Scenes::Reset();
}

namespace {
// A picture of bytes that differ from pixel to pixel and channel to channel.
Bitmap Pattern(int w, int h, int a, int b) {
    Bitmap pic;
    pic.width = w;
    pic.height = h;
    pic.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < pic.rgba.size(); ++i) pic.rgba[i] = static_cast<uint8_t>(i * a + i / b);
    return pic;
}
}  // namespace

// RGB and RGBA files come out as the pixels that went in, whatever their rows' padding (an odd
// width), and the rim fill leaves an opaque picture as it is.
TEST(DecodeQueue, PicturesDecodeToTheirPixelsInBothLayouts) {
    Bitmap pic = Pattern(37, 5, 7, 4);
    for (size_t i = 3; i < pic.rgba.size(); i += 4) pic.rgba[i] = static_cast<uint8_t>(1 + i % 250);
    Bitmap rgba = DecodeImage(EncodePng(pic).value()).value();
    EXPECT_EQ(rgba.width, 37);
    EXPECT_EQ(rgba.rgba, pic.rgba);

    Bitmap opaque = pic;
    for (size_t i = 3; i < opaque.rgba.size(); i += 4) opaque.rgba[i] = 255;
    Bitmap rgb = DecodeImage(EncodePng(pic, true).value()).value();
    EXPECT_EQ(rgb.rgba, opaque.rgba);
    FillTransparentRim(rgb);
    EXPECT_EQ(rgb.rgba, opaque.rgba);
}

namespace {
// An interlaced RGBA file, which the game's own encoder never writes.
std::string InterlacedPng(const Bitmap& pic) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out, [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
        },
        nullptr);
    png_set_IHDR(png, info, pic.width, pic.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_bytep> rows(pic.height);
    for (int y = 0; y < pic.height; ++y) rows[y] = const_cast<png_bytep>(pic.Pixel(0, y));
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}
}  // namespace

// An interlaced file reads to its pixels too; a file cut short or damaged in its picture data
// is refused with a line in the log (and the decoder is left in good order for the next one).
TEST(DecodeQueue, InterlacedFilesReadAndDamagedOnesAreRefused) {
    Bitmap pic = Pattern(29, 11, 13, 7);
    const std::string interlaced = InterlacedPng(pic);
    ASSERT_FALSE(interlaced.empty());
    EXPECT_EQ(DecodeImage(interlaced).value().rgba, pic.rgba);

    const std::string plain = EncodePng(pic).value();
    std::string flipped = plain;
    flipped[flipped.size() / 2] ^= 0x5a;  // in the compressed rows: their check fails
    for (const std::string& bad : {plain.substr(0, plain.size() / 2), flipped}) {
        LogCapture log;
        EXPECT_FALSE(DecodeImage(bad, "bad.png").has_value());
        EXPECT_TRUE(log.Contains("bad.png: not a readable picture"));
    }
    EXPECT_EQ(DecodeImage(plain).value().rgba, pic.rgba);
}

// An opaque RGB file reads a row at a time, each row as decoding it whole gives it; any other
// kind is left alone, and a damaged one is refused with a line in the log.
TEST(DecodeQueue, OpaqueFilesReadARowAtATime) {
    Bitmap pic = Pattern(23, 9, 5, 3);
    const std::string rgb = EncodePng(pic, true).value();
    ASSERT_TRUE(ReadImageHeader(rgb)->opaqueRows);
    const Bitmap whole = DecodeImage(rgb).value();
    std::vector<uint8_t> read;
    int width = 0, height = 0;
    auto begin = [&](int w, int h) {
        width = w;
        height = h;
        return true;
    };
    auto row = [&](const uint8_t* r) { read.insert(read.end(), r, r + width * 4); };
    EXPECT_EQ(ReadPngRows(rgb, "rgb.png", begin, row), PngRows::Done);
    EXPECT_EQ(width, 23);
    EXPECT_EQ(height, 9);
    EXPECT_EQ(read, whole.rgba);

    const std::string rgba = EncodePng(pic).value();
    EXPECT_FALSE(ReadImageHeader(rgba)->opaqueRows);
    EXPECT_EQ(ReadPngRows(rgba, "rgba.png", begin, row), PngRows::NotOpaqueRgb);
    {
        LogCapture log;
        EXPECT_EQ(ReadPngRows(rgb.substr(0, rgb.size() - 30), "cut.png", begin, row), PngRows::Failed);
        EXPECT_TRUE(log.Contains("cut.png: not a readable picture"));
    }
    // Told no at its size, the read stops.
    EXPECT_EQ(ReadPngRows(rgb, "refused.png", [](int, int) { return false; }, row), PngRows::Failed);
}
