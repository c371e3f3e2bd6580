#include "engine/render/soft_blit.h"

#include <gtest/gtest.h>

#include <SDL.h>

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

// A part of a picture scaled on its own must match, pixel for pixel, the same part of the
// whole picture scaled by SDL: enlarged and shrunk, from a sprite's rectangle, down to one
// pixel wide or high, any window including those at the edges. A whole picture fed a row at a
// time (as a decoder gives it) scales to the very same pixels.
TEST(SoftBlit, APartOfAScaledPictureIsExactlyThatPartOfSdlsWholeScaling) {
    struct Case {
        int sw, sh;           // the picture
        softblit::Rect from;  // the rectangle scaled
        int dw, dh;           // to this size
    };
    const Case cases[] = {
        {64, 48, {0, 0, 64, 48}, 173, 131},   {64, 48, {0, 0, 64, 48}, 21, 17},
        {90, 70, {13, 9, 41, 37}, 300, 97},   {90, 70, {13, 9, 41, 37}, 40, 36},
        {50, 40, {5, 5, 1, 30}, 64, 90},      {50, 40, {5, 5, 30, 1}, 77, 3},
        {33, 29, {0, 0, 33, 29}, 33, 29},     {120, 80, {0, 0, 120, 80}, 1009, 23},
        {7, 5, {0, 0, 7, 5}, 2, 1},           {270, 128, {0, 0, 270, 128}, 159, 75},
        {272, 132, {0, 0, 272, 132}, 154, 75},
    };
    std::mt19937 rng(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
        Pixels picture(c.sw, c.sh, rng);
        std::vector<uint32_t> whole(static_cast<size_t>(c.dw) * c.dh);
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(picture.px.data(), c.sw, c.sh, 32, c.sw * 4,
                                                               SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* into =
            SDL_CreateRGBSurfaceWithFormatFrom(whole.data(), c.dw, c.dh, 32, c.dw * 4, SDL_PIXELFORMAT_ARGB8888);
        const SDL_Rect sr{c.from.x, c.from.y, c.from.w, c.from.h};
        ASSERT_EQ(SDL_SoftStretchLinear(from, &sr, into, nullptr), 0) << SDL_GetError();
        SDL_FreeSurface(from);
        SDL_FreeSurface(into);
        if (c.from.x == 0 && c.from.y == 0 && c.from.w == c.sw && c.from.h == c.sh) {
            std::vector<uint32_t> rows(static_cast<size_t>(c.dw) * c.dh, 0xdeadbeefu);
            softblit::RowScaler scaler(c.sw, c.sh, c.dw, c.dh, reinterpret_cast<uint8_t*>(rows.data()), c.dw * 4);
            for (int y = 0; y < c.sh; ++y) {
                std::vector<uint32_t> row(picture.px.begin() + y * c.sw, picture.px.begin() + (y + 1) * c.sw);
                scaler.Add(reinterpret_cast<const uint8_t*>(row.data()));  // gone once added
            }
            EXPECT_TRUE(scaler.Done());
            EXPECT_EQ(rows, whole) << "fed a row at a time";
        }
        const softblit::Rect windows[] = {{0, 0, c.dw, c.dh},
                                          {c.dw / 3, c.dh / 4, (c.dw + 1) / 2, (c.dh + 2) / 3},
                                          {0, c.dh - 1, c.dw, 1},
                                          {c.dw - 1, 0, 1, c.dh}};
        for (const softblit::Rect& w : windows) {
            if (w.w <= 0 || w.h <= 0) continue;
            std::vector<uint32_t> part(static_cast<size_t>(w.w) * w.h, 0xdeadbeefu);
            softblit::ScaleLinear(picture.AsSource(), c.from, c.dw, c.dh, w, reinterpret_cast<uint8_t*>(part.data()),
                                  w.w * 4);
            int wrong = 0;
            for (int y = 0; y < w.h; ++y)
                for (int x = 0; x < w.w; ++x)
                    wrong += part[static_cast<size_t>(y) * w.w + x] !=
                             whole[static_cast<size_t>(w.y + y) * c.dw + w.x + x];
            EXPECT_EQ(wrong, 0) << "window " << w.x << "," << w.y << " " << w.w << "x" << w.h;
        }
    }
}

TEST(SoftBlit, OnlyARectangleOfOneValueIsUniform) {
    std::vector<uint32_t> px(6 * 4, 0x80336699u);
    px[3 * 6 + 5] = 0x80336698u;  // row 3, last column
    const softblit::Source src{reinterpret_cast<const uint8_t*>(px.data()), 6 * 4, 6, 4};
    uint32_t colour = 0;
    EXPECT_TRUE(softblit::Uniform(src, {0, 0, 5, 4}, colour));
    EXPECT_EQ(colour, 0x80336699u);
    EXPECT_FALSE(softblit::Uniform(src, {0, 0, 6, 4}, colour));
    EXPECT_FALSE(softblit::Uniform(src, {2, 3, 4, 1}, colour));
    EXPECT_FALSE(softblit::Uniform(src, {4, 0, 3, 2}, colour));  // reaches outside
    EXPECT_FALSE(softblit::Uniform(src, {0, 0, 0, 2}, colour));
}
