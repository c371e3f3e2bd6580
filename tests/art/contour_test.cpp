/*
 * Checks the tracing of outlines from a picture's alpha against shapes whose area and loop counts
 * follow from plain geometry. Draw turns an inside test into an AlphaGrid, the tracer turns that
 * into loops, and the loops are judged by signed area, number of points, hit tests and distance.
 * Cases feeds the first test in full and the second by index, so the places of the square and the
 * L in its list must stay.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "engine/art/contour.h"

using namespace engine::art;

namespace {

// A picture of a shape: each pixel's alpha is the share of its 4 x 4 samples inside, so edges
// are soft as in a drawn sprite.
AlphaGrid Draw(int w, int h, const std::function<bool(double, double)>& inside) {
    AlphaGrid g;
    g.width = w;
    g.height = h;
    g.alpha.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int n = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) n += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
            // n runs from 0 to 16: half a pixel covered gives 8, which is 127.5 and rounds to 128.
            g.alpha[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(std::lround(n * 255.0 / 16));
        }
    return g;
}

// Area with y pointing up (loops come in picture pixels, y down).
double AreaUp(const Loop& l) { return -SignedArea(l); }

struct Case {
    const char* name;
    int w, h;
    std::function<bool(double, double)> inside;
    int outer, holes;
    double area;
};

// area is in square pixels with holes taken off. The arms of the L overlap at the corner, so its
// second arm counts 35 wide and not 50: 750 + 525 = 1275.
std::vector<Case> Cases() {
    return {
        {"square", 60, 60, [](double x, double y) { return x >= 10 && x < 50 && y >= 10 && y < 50; }, 1, 0, 1600},
        {"ring", 80, 80,
         [](double x, double y) {
             double d = std::hypot(x - 40, y - 40);
             return d <= 30 && d >= 15;
         },
         1, 1, std::numbers::pi * (900 - 225)},
        {"two islands", 100, 50,
         [](double x, double y) { return std::hypot(x - 20, y - 25) <= 12 || std::hypot(x - 75, y - 25) <= 15; }, 2, 0,
         std::numbers::pi * (144 + 225)},
        {"concave L", 70, 70,
         [](double x, double y) {
             return (x >= 10 && x < 25 && y >= 10 && y < 60) || (x >= 10 && x < 60 && y >= 45 && y < 60);
         },
         1, 0, 15 * 50 + 35 * 15},
    };
}

}  // namespace

TEST(ContourTracing, OuterLoopsAndHolesComeApartAndFitTheShape) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        AlphaGrid g = Draw(c.w, c.h, c.inside);
        auto loops = TraceOutline(g, 1.5);
        int outer = 0, holes = 0;
        double area = 0;
        for (auto& l : loops) {
            // Holes wind the other way and come out negative, so the sum takes them off by itself:
            // the ring gives 900 pi - 225 pi.
            double a = AreaUp(l);
            (a > 0 ? outer : holes)++;
            area += a;
            EXPECT_LE(l.size(), 40u) << "a loop should be simplified to a few dozen points";
        }
        EXPECT_EQ(outer, c.outer);
        EXPECT_EQ(holes, c.holes);
        // Simplifying cuts corners by at most the tolerance: the area moves by less than that
        // strip along the outline.
        double perimeter = 0;
        for (auto& l : loops)
            for (size_t i = 0; i < l.size(); ++i)
                perimeter += std::hypot(l[(i + 1) % l.size()].x - l[i].x, l[(i + 1) % l.size()].y - l[i].y);
        // 0.75 is half the tolerance of 1.5. The square, about 160 around, may miss 1600 by about
        // 120.
        EXPECT_NEAR(area, c.area, 0.75 * perimeter);
        // Points well inside the shape take a tap, points well outside do not.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                double px = x + 0.5, py = y + 0.5;
                bool deepIn = true, deepOut = true;
                // Pixels with an edge within this reach, wider than the tolerance, are neither
                // deep in nor deep out and go unchecked.
                for (double dy = -2.5; dy <= 2.5; dy += 0.5)
                    for (double dx = -2.5; dx <= 2.5; dx += 0.5) {
                        bool in = c.inside(px + dx, py + dy);
                        deepIn &= in;
                        deepOut &= !in;
                    }
                if (deepIn) {
                    EXPECT_TRUE(InsideLoops(loops, {px, py})) << x << "," << y;
                }
                if (deepOut) {
                    EXPECT_FALSE(InsideLoops(loops, {px, py})) << x << "," << y;
                }
            }
    }
}

TEST(ContourTracing, ASquareSimplifiesToItsFourCornersAndKeepsTheLsNotch) {
    auto square = TraceOutline(Draw(60, 60, Cases()[0].inside), 1.5);
    ASSERT_EQ(square.size(), 1u);
    EXPECT_EQ(square[0].size(), 4u);
    auto l = TraceOutline(Draw(70, 70, Cases()[3].inside), 1.5);
    ASSERT_EQ(l.size(), 1u);
    // Five outer corners and the inner one at (25, 45), which simplifying must not cut away.
    EXPECT_EQ(l[0].size(), 6u);
    EXPECT_FALSE(InsideLoops(l, {40, 30}));  // the notch
}

TEST(ContourTracing, ShapesTouchingThePictureEdgeStillClose) {
    AlphaGrid full = Draw(20, 10, [](double, double) { return true; });
    auto loops = TraceOutline(full, 1.5);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_NEAR(AreaUp(loops[0]), 200, 0.75 * 60);
    EXPECT_LE(loops[0].size(), 8u);
    EXPECT_TRUE(TraceOutline(Draw(20, 10, [](double, double) { return false; }), 1.5).empty());
    // A grid of no size gives no loops, as a blank picture does.
    EXPECT_TRUE(TraceOutline(AlphaGrid{}, 1.5).empty());
}

TEST(ContourTracing, SimplificationStaysWithinItsTolerance) {
    AlphaGrid disc = Draw(120, 120, [](double x, double y) { return std::hypot(x - 60, y - 60) <= 50; });
    auto raw = TraceContours(disc);
    ASSERT_EQ(raw.size(), 1u);
    Loop s = SimplifyLoop(raw[0], 1.5);
    EXPECT_LT(s.size(), raw[0].size() / 4);
    for (const Point& p : raw[0]) {
        double best = 1e9;
        for (size_t i = 0; i < s.size(); ++i) {
            Point a = s[i], b = s[(i + 1) % s.size()];
            double len2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
            // Nearest place on the segment to p, clamped so that it cannot lie past either end.
            // The division needs neighbouring points of s to differ.
            double t = std::clamp(((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / len2, 0.0, 1.0);
            best = std::min(best, std::hypot(p.x - (a.x + t * (b.x - a.x)), p.y - (a.y + t * (b.y - a.y))));
        }
        EXPECT_LE(best, 1.5 + 1e-9);
    }
}
