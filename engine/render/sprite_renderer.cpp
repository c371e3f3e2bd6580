/*
 * Turns a sprite and its transform into textured quads for the batch. LocalBounds places the drawn
 * rectangle around the pivot, and both WorldBounds and Draw build on it, so culling and drawing
 * agree on the area. Draw sends one quad in simple mode; in tiled mode it fills the rectangle with
 * a grid of quads and cuts the last row and column.
 */
#include "engine/render/sprite_renderer.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/data/fields.h"

namespace engine {

void SpriteRenderer::Fields(FieldVisitor& v) {
    Renderer::Fields(v);
    Field(v, "sprite", sprite);
    Field(v, "color", color);
    Field(v, "drawMode", drawMode);
    Field(v, "size", size);
    Field(v, "flipX", flipX);
    Field(v, "flipY", flipY);
}

Rect SpriteRenderer::LocalBounds() const {
    if (!sprite) return {};
    Vector2 pv = sprite->PivotNormalized();
    // A 2 x 1 sprite with its pivot at (0.5, 0.5) gives x -1, y -0.5, width 2, height 1.
    Vector2 s = drawMode == DrawMode::Tiled ? size : sprite->WorldSize();
    return {-pv.x * s.x, -pv.y * s.y, s.x, s.y};
}

Rect SpriteRenderer::WorldBounds() const {
    Rect l = LocalBounds();
    Affine2D m = GetTransform().LocalToWorld();
    // All four corners are needed: under rotation any of them can be the extreme one.
    Vector3 c[4] = {m.Apply({l.xMin(), l.yMin(), 0}), m.Apply({l.xMin(), l.yMax(), 0}),
                    m.Apply({l.xMax(), l.yMax(), 0}), m.Apply({l.xMax(), l.yMin(), 0})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect::MinMax(x0, y0, x1, y1);
}

void SpriteRenderer::Draw(Batch& batch) {
    if (!sprite || !sprite->GetTexture() || color.a <= 0) return;
    const Texture* tex = sprite->GetTexture().get();
    float tw = static_cast<float>(std::max(1, tex->Width()));
    float th = static_cast<float>(std::max(1, tex->Height()));
    Rect r = sprite->GetRect();
    float u0 = r.x / tw, v0 = r.y / th, u1 = (r.x + r.width) / tw, v1 = (r.y + r.height) / th;
    // Flipping swaps texture coordinates only, so the sprite's rectangle stays where it is.
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    Affine2D m = GetTransform().LocalToWorld();
    Rect b = LocalBounds();
    if (drawMode != DrawMode::Tiled) {
        Vector2 corners[4] = {{b.xMin(), b.yMin()}, {b.xMin(), b.yMax()}, {b.xMax(), b.yMax()},
                              {b.xMax(), b.yMin()}};
        batch.Quad(tex, m, corners, u0, v0, u1, v1, color);
        return;
    }
    // Tiled: whole tiles from the bottom-left corner, the last ones cut.
    Vector2 tile = sprite->WorldSize();
    if (tile.x <= 0 || tile.y <= 0 || b.width <= 0 || b.height <= 0) return;
    // Neighbouring tiles overlap by half a pixel, so no seam shows between them.
    float seam = batch.LocalPerPixel(m) * 0.5f;
    // The small tolerance keeps rounding from adding a sliver: a width of 3.00001 tiles counts as
    // 3, not 4.
    double fnx = std::ceil(double(b.width) / tile.x - 1e-4), fny = std::ceil(double(b.height) / tile.y - 1e-4);
    // Written as a negated test so that NaN is refused too, and done in double before the casts to
    // int.
    if (!(fnx * fny <= 4096)) return;  // a degenerate size would flood the device
    int nx = static_cast<int>(fnx), ny = static_cast<int>(fny);
    for (int iy = 0; iy < ny; ++iy) {
        float y0 = b.yMin() + iy * tile.y;
        float y1 = std::min(b.yMax(), y0 + tile.y);
        float fy = (y1 - y0) / tile.y;  // visible fraction of this row, from the bottom
        for (int ix = 0; ix < nx; ++ix) {
            float x0 = b.xMin() + ix * tile.x;
            float x1 = std::min(b.xMax(), x0 + tile.x);
            float fx = (x1 - x0) / tile.x;
            float ex1 = ix + 1 < nx ? x1 + seam : x1, ey1 = iy + 1 < ny ? y1 + seam : y1;
            Vector2 corners[4] = {{x0, y0}, {x0, ey1}, {ex1, ey1}, {ex1, y0}};
            // The picture's top is v0; a row cut at its top keeps the bottom part.
            float tu1 = u0 + (u1 - u0) * fx;
            // With v0 = 0, v1 = 1 and a quarter of the row visible, tv0 is 0.75: the picture's
            // bottom quarter.
            float tv0 = v1 - (v1 - v0) * fy;
            batch.Quad(tex, m, corners, u0, tv0, tu1, v1, color);
        }
    }
}

}  // namespace engine
