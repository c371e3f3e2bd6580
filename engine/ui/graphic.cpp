/*
 * Supplies what user-interface graphics share (saved fields, rectangle, canvas lookup, hit test)
 * and turns an Image into textured quads. Image::Draw takes the active sprite, finds its part of
 * the texture and lays it out by type: one quad, a grid of nine slices or repeated tiles. Each
 * layout works in the element's local space and hands its pieces to the batch through one local
 * helper, together with the local-to-world matrix.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "engine/ui/canvas.h"

namespace engine {

void Graphic::Fields(FieldVisitor& v) {
    Field(v, "color", color);
    Field(v, "raycastTarget", raycastTarget);
}

RectTransform* Graphic::Rect() const { return GetSceneObject().GetRectTransform(); }
Canvas* Graphic::GetCanvas() const { return FindCanvas(GetTransform()); }

bool Graphic::HitTest(Vector2 local) const {
    const RectTransform* r = Rect();
    if (!r) return false;
    engine::Rect rc = r->GetRect();
    // Edges count as hits. Image does not override this, so the empty parts of a partly filled or
    // aspect-fitted picture are hit too.
    return local.x >= rc.xMin() && local.x <= rc.xMax() && local.y >= rc.yMin() && local.y <= rc.yMax();
}

void Image::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    Field(v, "sprite", sprite);
    Field(v, "imageType", type);
    Field(v, "preserveAspect", preserveAspect);
    Field(v, "fillAmount", fillAmount);
}

void Image::SetNativeSize() {
    const auto& s = ActiveSprite();
    RectTransform* r = Rect();
    if (!s || !r) return;
    // At 50 pixels per unit k is 2, so a 64x32 sprite gets a rectangle of 128x64.
    float k = 100.0f / s->PixelsPerUnit();
    // Bringing the anchors together makes the size delta the whole size instead of an addition to
    // a stretched span.
    r->SetAnchorMax(r->AnchorMin());
    r->SetSizeDelta({s->GetRect().width * k, s->GetRect().height * k});
}

namespace {
struct UV {
    float u0, v0, u1, v1;  // v0: top of the picture
};
// The sprite must have a texture, as it is dereferenced unchecked; Draw tests for one before
// calling.
UV SpriteUV(const Sprite& s) {
    const Texture* t = s.GetTexture().get();
    float tw = static_cast<float>(std::max(1, t->Width())), th = static_cast<float>(std::max(1, t->Height()));
    engine::Rect r = s.GetRect();
    return {r.x / tw, r.y / th, (r.x + r.width) / tw, (r.y + r.height) / th};
}
}  // namespace

void Image::Draw(Batch& batch) {
    RectTransform* rt = Rect();
    Color col = DrawColor();
    if (!rt || col.a <= 0) return;
    engine::Rect r = rt->GetRect();
    if (r.width <= 0 || r.height <= 0) return;
    Affine2D m = rt->LocalToWorld();
    const auto& sp = ActiveSprite();
    const Texture* tex = sp && sp->GetTexture() ? sp->GetTexture().get() : nullptr;
    UV uv = sp && tex ? SpriteUV(*sp) : UV{0, 0, 1, 1};
    // Pieces that meet (slices, tiles) overlap by half a pixel, so no seam shows between them.
    float seam = batch.LocalPerPixel(m) * 0.5f;
    auto quad = [&](float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
        // Only edges inside the rectangle are extended, so the outer outline keeps its exact size.
        if (x1 < r.xMax()) x1 += seam;
        if (y1 < r.yMax()) y1 += seam;
        Vector2 c[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
        batch.Quad(tex, m, c, u0, v0, u1, v1, col);
    };
    if (!sp || !tex || type == Type::Simple || type == Type::Filled) {
        float x0 = r.xMin(), y0 = r.yMin(), x1 = r.xMax(), y1 = r.yMax();
        if (sp && preserveAspect) {
            float sa = sp->GetRect().width / std::max(1.0f, sp->GetRect().height);
            float ra = r.width / r.height;
            // A 200x100 sprite in a 100x100 rectangle has sa 2 against ra 1: the full width is
            // kept and the height becomes 50, centred.
            if (sa > ra) {
                float h = r.width / sa, cy = r.center().y;
                y0 = cy - h / 2;
                y1 = cy + h / 2;
            } else {
                float w = r.height * sa, cx = r.center().x;
                x0 = cx - w / 2;
                x1 = cx + w / 2;
            }
        }
        float u1 = uv.u1;
        if (type == Type::Filled) {
            float f = Mathf::Clamp01(fillAmount);
            // The quad and its texture range are cut by the same fraction, so the picture is
            // uncovered rather than squeezed: 0.25 of a width of 200 shows the left quarter in 50
            // units. This follows the aspect fit, so the fraction is of the fitted picture.
            x1 = x0 + (x1 - x0) * f;
            u1 = uv.u0 + (uv.u1 - uv.u0) * f;
        }
        if (x1 > x0) quad(x0, y0, x1, y1, uv.u0, uv.v0, u1, uv.v1);
        return;
    }
    float k = 100.0f / sp->PixelsPerUnit();  // canvas units per sprite pixel
    if (type == Type::Sliced && sp->border.Any()) {
        const auto& b = sp->border;
        float tw = static_cast<float>(tex->Width()), th = static_cast<float>(tex->Height());
        float xs[4] = {r.xMin(), r.xMin() + b.left * k, r.xMax() - b.right * k, r.xMax()};
        float ys[4] = {r.yMin(), r.yMin() + b.bottom * k, r.yMax() - b.top * k, r.yMax()};
        // When the borders do not fit, both inner lines meet in the middle: width 30 with borders
        // of 20 gives 20 and 10, replaced by 15. The middle column then has no width and the loop
        // skips it.
        if (xs[1] > xs[2]) xs[1] = xs[2] = (xs[0] + xs[3]) / 2;
        if (ys[1] > ys[2]) ys[1] = ys[2] = (ys[0] + ys[3]) / 2;
        float us[4] = {uv.u0, uv.u0 + b.left / tw, uv.u1 - b.right / tw, uv.u1};
        // v grows downwards in the picture; the bottom of the rect is the picture's bottom.
        float vs[4] = {uv.v1, uv.v1 - b.bottom / th, uv.v0 + b.top / th, uv.v0};
        // Rows run from the bottom up while v runs down, so a row's upper line, vs[iy + 1], is
        // passed as the top v.
        for (int iy = 0; iy < 3; ++iy)
            for (int ix = 0; ix < 3; ++ix)
                if (xs[ix + 1] > xs[ix] && ys[iy + 1] > ys[iy])
                    quad(xs[ix], ys[iy], xs[ix + 1], ys[iy + 1], us[ix], vs[iy + 1], us[ix + 1], vs[iy]);
        return;
    }
    if (type == Type::Tiled) {
        float tw = sp->GetRect().width * k, th = sp->GetRect().height * k;
        if (tw <= 0 || th <= 0) return;
        // The small allowance keeps a rounding error from adding a sliver: 3.00001 tiles count as
        // 3, while 2.5 still become 3 with the last one cut.
        double fnx = std::ceil(double(r.width) / tw - 1e-4), fny = std::ceil(double(r.height) / th - 1e-4);
        // The negated test also rejects not-a-number, and it comes before the casts so that no
        // huge value is converted to int.
        if (!(fnx * fny <= 4096)) return;  // a degenerate size would flood the device
        int nx = static_cast<int>(fnx), ny = static_cast<int>(fny);
        for (int iy = 0; iy < ny; ++iy) {
            float y0 = r.yMin() + iy * th, y1 = std::min(r.yMax(), y0 + th);
            float fy = (y1 - y0) / th;
            for (int ix = 0; ix < nx; ++ix) {
                float x0 = r.xMin() + ix * tw, x1 = std::min(r.xMax(), x0 + tw);
                float fx = (x1 - x0) / tw;
                // Tiles start at the lower left; a cut one keeps its bottom and left parts, so its
                // top v and right u move inwards.
                quad(x0, y0, x1, y1, uv.u0, uv.v1 - (uv.v1 - uv.v0) * fy,
                     uv.u0 + (uv.u1 - uv.u0) * fx, uv.v1);
            }
        }
        return;
    }
    // Reached by a sliced image whose sprite has no border: it is stretched as a whole.
    quad(r.xMin(), r.yMin(), r.xMax(), r.yMax(), uv.u0, uv.v0, uv.u1, uv.v1);
}

}  // namespace engine
