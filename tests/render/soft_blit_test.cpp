#include "engine/render/soft_blit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace engine;

namespace {

// The renderer's blend, one pixel at a time, written out plainly: tint, fade, weigh by alpha,
// then over (or added to) the screen.
uint32_t Over(uint32_t d, uint32_t s, softblit::Paint p) {
    auto ch = [](uint32_t v, int shift) { return (v >> shift) & 0xffu; };
    uint32_t sa = ch(s, 24) * p.a / 255;
    uint32_t sc[3] = {ch(s, 16) * p.r / 255, ch(s, 8) * p.g / 255, ch(s, 0) * p.b / 255};
    if (sa == 0) return d;
    if (sa == 255 && !p.additive) return 0xff000000u | (sc[0] << 16) | (sc[1] << 8) | sc[2];
    uint32_t out = p.additive ? d & 0xff000000u : (sa + ch(d, 24) * (255 - sa) / 255) << 24;
    const int shifts[3] = {16, 8, 0};
    for (int i = 0; i < 3; ++i) {
        const uint32_t c = sc[i] * sa / 255, dc = ch(d, shifts[i]);
        const uint32_t v = p.additive ? std::min(255u, c + dc) : c + dc * (255 - sa) / 255;
        out |= v << shifts[i];
    }
    return out;
}

struct Pixels {
    int w, h;
    std::vector<uint32_t> px;
    Pixels(int width, int height, std::mt19937& rng) : w(width), h(height), px(static_cast<size_t>(w) * h) {
        for (auto& p : px) {
            p = rng();
            // Plenty of clear and solid pixels, as sprites have, beside the partly clear ones.
            const uint32_t pick = rng() % 4;
            if (pick == 0) p &= 0x00ffffffu;
            if (pick == 1) p |= 0xff000000u;
        }
    }
    softblit::Target AsTarget() {
        return {reinterpret_cast<uint8_t*>(px.data()), w * 4, w, h, {0, 0, w, h}};
    }
    softblit::Source AsSource() const { return {reinterpret_cast<const uint8_t*>(px.data()), w * 4, w, h}; }
};

const softblit::Paint kPaints[] = {
    {255, 255, 255, 255, false}, {255, 153, 77, 255, false}, {255, 255, 255, 128, false},
    {30, 200, 90, 200, false},   {255, 255, 255, 255, true}, {200, 100, 255, 170, true},
};

// Every width from one pixel up runs both the four-pixel loop and the pixels left over.
TEST(SoftBlit, APictureLaidOneToOneBlendsEachPixelAsTheRendererDoes) {
    std::mt19937 rng(7);
    for (const softblit::Paint& p : kPaints) {
        for (int w = 1; w <= 11; ++w) {
            SCOPED_TRACE(testing::Message() << "paint " << int(p.r) << "," << int(p.a) << " add " << p.additive
                                            << " width " << w);
            Pixels screen(16, 2, rng), picture(w, 2, rng);
            Pixels expected = screen;
            for (int y = 0; y < 1; ++y)
                for (int x = 1; x < w; ++x) {
                    uint32_t& d = expected.px[static_cast<size_t>(y + 1) * 16 + x - 1];
                    d = Over(d, picture.px[static_cast<size_t>(y) * w + x], p);
                }
            // Laid at (-1, 1): its first column falls off the left edge, its last row off the bottom.
            softblit::Blit(picture.AsSource(), {0, 0, w, 2}, screen.AsTarget(), -1, 1, p);
            EXPECT_EQ(screen.px, expected.px);
        }
    }
}

TEST(SoftBlit, AOneColourLayerFillsAsAPictureOfThatColourWouldBlend) {
    std::mt19937 rng(11);
    for (const softblit::Paint& p : kPaints) {
        for (uint32_t colour : {0xff204060u, 0x8cffffffu, 0x00ffffffu, 0x10ff0000u}) {
            SCOPED_TRACE(testing::Message() << std::hex << colour << " add " << p.additive);
            Pixels a(13, 4, rng);
            const Pixels c = a;
            Pixels b = a;
            Pixels layer(12, 3, rng);
            for (auto& px : layer.px) px = colour;
            softblit::Target ta = a.AsTarget(), tb = b.AsTarget();
            ta.clip = tb.clip = {1, 0, 11, 3};  // the clip cuts the last columns and row
            softblit::Fill(ta, {2, 1, 12, 3}, colour, p);
            softblit::Blit(layer.AsSource(), {0, 0, 12, 3}, tb, 2, 1, p);
            // and the clip holds: nothing outside it changed
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 13; ++x)
                    if (y >= 3 || x < 1 || x >= 12) {
                        const size_t i = static_cast<size_t>(y) * 13 + x;
                        EXPECT_EQ(a.px[i], c.px[i]);
                    }
            EXPECT_EQ(a.px, b.px);
        }
    }
}

// A picture turned a quarter and mirrored lands on exactly the pixels it should, texel by texel.
TEST(SoftBlit, AQuarterTurnSendsEachTexelToItsPixel) {
    std::mt19937 rng(3);
    Pixels picture(4, 3, rng);
    for (auto& px : picture.px) px |= 0xff000000u;  // solid: the screen's pixel becomes the texel
    Pixels screen(8, 8, rng);
    // Texel (u, v) goes to the pixel (5 - v, 1 + u): turned a quarter clockwise, y down.
    softblit::Turned q{6, 1, 0, 4, -3, 0, 0, 0, 4, 3};
    softblit::BlitTurned(picture.AsSource(), q, screen.AsTarget(), {});
    for (int v = 0; v < 3; ++v)
        for (int u = 0; u < 4; ++u)
            EXPECT_EQ(screen.px[static_cast<size_t>(1 + u) * 8 + (5 - v)], picture.px[static_cast<size_t>(v) * 4 + u])
                << u << "," << v;
    // Mirrored (u from 4 to 0): the first texel column lands on the last row.
    Pixels again(8, 8, rng);
    softblit::Turned m{6, 1, 0, 4, -3, 0, 4, 0, 0, 3};
    softblit::BlitTurned(picture.AsSource(), m, again.AsTarget(), {});
    for (int v = 0; v < 3; ++v)
        for (int u = 0; u < 4; ++u)
            EXPECT_EQ(again.px[static_cast<size_t>(1 + u) * 8 + (5 - v)], picture.px[static_cast<size_t>(v) * 4 + 3 - u]);
}

}  // namespace
