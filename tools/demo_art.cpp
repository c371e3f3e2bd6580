// Pictures for the engine's test scene: a star, a disc, a rounded square and a grass tile,
// drawn with 4x4 supersampling.
//   demo_art <output folder>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/platform/image.h"

namespace {

using Inside = std::function<bool(float x, float y)>;

// Channels run from 0 to 1 and colour is not premultiplied by alpha; Draw does that weighting
// itself.
struct Rgba {
    float r, g, b, a;
};

// Calls shade at 16 points in each pixel, in pixel coordinates with y growing downwards, and
// averages the results. Colours are summed weighted by alpha and divided by the alpha sum, so
// transparent samples soften an edge without darkening it.
engine::Bitmap Draw(int w, int h, const std::function<Rgba(float, float)>& shade) {
    engine::Bitmap img;
    img.width = w;
    img.height = h;
    img.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    // The samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel along each
                    // axis.
                    Rgba c = shade(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            uint8_t* p = img.Pixel(x, y);
            // With no coverage the division would be by zero; the colour then keeps the zeros from
            // assign.
            if (a > 0) {
                p[0] = static_cast<uint8_t>(std::lround(r / a * 255));
                p[1] = static_cast<uint8_t>(std::lround(g / a * 255));
                p[2] = static_cast<uint8_t>(std::lround(b / a * 255));
            }
            // Alpha is the mean of all 16 samples: 8 opaque ones give 0.5 * 255 = 127.5, stored as
            // 128.
            p[3] = static_cast<uint8_t>(std::lround(a / 16 * 255));
        }
    return img;
}

// Inside a regular five-pointed star with one point upwards (outer radius ro, inner ri).
bool InStar(float x, float y, float ro, float ri) {
    float px[10], py[10];
    // Even corners lie on the outer radius and odd ones on the inner, 36 degrees apart, starting
    // straight up.
    for (int k = 0; k < 10; ++k) {
        float a = 3.14159265f / 2 + k * 3.14159265f / 5;
        float r = k % 2 ? ri : ro;
        px[k] = r * std::cos(a);
        py[k] = r * std::sin(a);
    }
    bool in = false;
    // Even-odd test: each edge crossed by a ray towards larger x flips the result. The first
    // condition also rules out horizontal edges, which would divide by zero.
    for (int i = 0, j = 9; i < 10; j = i++)
        if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i])
            in = !in;
    return in;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_art <output folder>\n");
        return 2;
    }
    std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    const Rgba outline{0.16f, 0.12f, 0.2f, 1};

    auto star = Draw(200, 200, [&](float x, float y) -> Rgba {
        // Rows grow downwards but InStar expects y upwards, hence the flip.
        float cx = x - 100, cy = 100 - y;
        // The smaller star is tested first, so the outline colour shows only in the rim between
        // the two.
        if (InStar(cx, cy, 89, 38)) return {1, 0.82f, 0.2f, 1};
        if (InStar(cx, cy, 97, 43)) return outline;
        return {0, 0, 0, 0};
    });
    auto disc = Draw(160, 160, [&](float x, float y) -> Rgba {
        float d = std::hypot(x - 80, y - 80);
        if (d < 72) return {0.35f + 0.3f * (1 - y / 160), 0.7f, 0.95f, 1};
        if (d < 78) return outline;
        return {0, 0, 0, 0};
    });
    auto square = Draw(160, 160, [&](float x, float y) -> Rgba {
        // Distance to a core square of half-side 56: the fill reaches 56 + 16 = 72 from the
        // centre, with round corners, and the outline 78.
        float dx = std::max(std::fabs(x - 80) - 56, 0.0f), dy = std::max(std::fabs(y - 80) - 56, 0.0f);
        float d = std::hypot(dx, dy);
        if (d < 16) return {0.95f, 0.4f, 0.45f, 1};
        if (d < 22) return outline;
        return {0, 0, 0, 0};
    });
    auto grass = Draw(128, 128, [&](float x, float y) -> Rgba {
        // Two whole waves fit in the 128 pixels, so the left and right edges meet when tiles stand
        // side by side.
        float wave = 6 * std::sin(x / 128 * 2 * 3.14159265f * 2);
        if (y > 40 + wave) return {0.45f, 0.78f, 0.35f, 1};
        if (y > 34 + wave) return {0.3f, 0.6f, 0.25f, 1};
        return {0, 0, 0, 0};
    });
    auto panel = Draw(96, 96, [&](float x, float y) -> Rgba {
        // Core half-side 24 plus radius 24 makes 48, exactly half the picture, so the panel
        // touches all four edges.
        float dx = std::max(std::fabs(x - 48) - 24, 0.0f), dy = std::max(std::fabs(y - 48) - 24, 0.0f);
        float d = std::hypot(dx, dy);
        if (d < 21) return {1, 1, 1, 1};
        if (d < 24) return {0.8f, 0.8f, 0.85f, 1};
        return {0, 0, 0, 0};
    });
    // The panel is drawn nine-sliced: its rounded corners keep their size.
    {
        FILE* f = std::fopen((out / "panel.json").string().c_str(), "w");
        if (!f) return 1;
        std::fputs("{\"$type\":\"Sprite\",\"texture\":\"panel.png\",\"border\":[40,40,40,40]}\n", f);
        std::fclose(f);
    }
    bool ok = engine::SavePng(panel, (out / "panel.png").string()) &&
              engine::SavePng(star, (out / "star.png").string()) &&
              engine::SavePng(disc, (out / "disc.png").string()) &&
              engine::SavePng(square, (out / "square.png").string()) &&
              engine::SavePng(grass, (out / "grass.png").string());
    return ok ? 0 : 1;
}
