/*
 * Turns quads and triangle lists into device pixels, gathers them while the texture stays the
 * same, and hands each run to the device in one DrawTriangles call. Geometry is mapped by
 * _toDevice * local; with a fade set it goes on through AddFaded and AddPolygon, otherwise
 * straight into the pending vertices. Drawing order is kept because a texture change flushes what
 * is pending first. The batch flushes again when destroyed, so its device must outlive it. The
 * enabled renderers are kept here too, in one process-wide list.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/data/fields.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/texture.h"

namespace engine {
namespace {
std::vector<Renderer*>& List() {
    static std::vector<Renderer*> l;
    return l;
}
// The last number handed out; 0 is never given, so it can mean "not numbered yet" in OnEnable.
uint64_t& Seq() {
    static uint64_t s = 0;
    return s;
}
}  // namespace

// A quad wholly outside the device is dropped here, and one with coordinates no screen
// has (a scale run wild) is refused with a log line; the device cuts the rest to its edges.
bool Batch::Visible(const Vector3 p[4]) const {
    constexpr float kFar = 1e7f;
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (int i = 0; i < 4; ++i) {
        // NaN would slip through the comparisons with kFar, hence the separate finite test. The
        // log stops after three lines for the whole process.
        if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y) || std::fabs(p[i].x) > kFar ||
            std::fabs(p[i].y) > kFar) {
            static int said = 0;
            if (said++ < 3) Log::Warning("Draw: a quad at (", p[i].x, ", ", p[i].y, ") lies beyond any screen; not drawn");
            return false;
        }
        x0 = std::min(x0, p[i].x);
        x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y);
        y1 = std::max(y1, p[i].y);
    }
    if (!_device) return true;
    // This tests the bounding box, so a turned quad near a corner may pass without touching the
    // screen. Touching an edge counts as visible.
    return x1 >= 0 && y1 >= 0 && x0 <= static_cast<float>(_device->Width()) && y0 <= static_cast<float>(_device->Height());
}

void Batch::Quad(const Texture* tex, const Affine2D& local, const Vector2 corners[4], float u0,
                 float v0, float u1, float v1, Color color) {
    // Flush draws with _texture, so the pending triangles must go out before the new texture is
    // stored.
    if (tex != _texture) {
        Flush();
        _texture = tex;
    }
    Affine2D m = _toDevice * local;
    Vector3 p[4];
    for (int i = 0; i < 4; ++i) p[i] = m.Apply({corners[i].x, corners[i].y, 0});
    if (!Visible(p)) return;
    int base = static_cast<int>(_verts.size());
    const float us[4] = {u0, u0, u1, u1};
    // v0 is the top of the picture and the first corner is bottom-left, so for a full 0..1
    // rectangle the corners get (0,1), (0,0), (1,0), (1,1).
    const float vs[4] = {v1, v0, v0, v1};
    if (_fade) {
        std::vector<Vertex> poly(4);
        for (int i = 0; i < 4; ++i) poly[i] = {p[i].x, p[i].y, us[i], vs[i], color};
        AddFaded(poly);
        return;
    }
    for (int i = 0; i < 4; ++i) _verts.push_back({p[i].x, p[i].y, us[i], vs[i], color});
    // Two triangles sharing the diagonal from corner 0 to corner 2; with base 8 they are 8 9 10
    // and 8 10 11.
    for (int i : {0, 1, 2, 0, 2, 3}) _indices.push_back(base + i);
    if (_verts.size() > 4000) Flush();
}

// Indices count from the start of localVerts and must lie within it; they are shifted by the
// vertices already pending. Unlike Quad, this makes no visibility test.
void Batch::Triangles(const Texture* tex, const std::vector<Vertex>& localVerts,
                      const std::vector<int>& indices, const Affine2D& local) {
    if (tex != _texture) {
        Flush();
        _texture = tex;
    }
    Affine2D m = _toDevice * local;
    if (_fade) {
        std::vector<Vertex> tri(3);
        // Each triangle is cut by itself, so shared corners are copied; one or two leftover
        // indices at the end are ignored.
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            for (size_t k = 0; k < 3; ++k) {
                const Vertex& v = localVerts[static_cast<size_t>(indices[t + k])];
                Vector3 p = m.Apply({v.x, v.y, 0});
                tri[k] = {p.x, p.y, v.u, v.v, v.color};
            }
            AddFaded(tri);
        }
        return;
    }
    int base = static_cast<int>(_verts.size());
    for (const Vertex& v : localVerts) {
        Vector3 p = m.Apply({v.x, v.y, 0});
        _verts.push_back({p.x, p.y, v.u, v.v, v.color});
    }
    for (int i : indices) _indices.push_back(base + i);
    if (_verts.size() > 4000) Flush();
}

namespace {

Vertex Lerp(const Vertex& a, const Vertex& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t,
            {a.color.r + (b.color.r - a.color.r) * t, a.color.g + (b.color.g - a.color.g) * t,
             a.color.b + (b.color.b - a.color.b) * t, a.color.a + (b.color.a - a.color.a) * t}};
}

// The part of a convex polygon on one side of the line x = at (keep the side x >= at when
// `above`, else x <= at). Corners on the line are kept once.
std::vector<Vertex> CutAt(const std::vector<Vertex>& poly, float at, bool above) {
    std::vector<Vertex> out;
    const size_t n = poly.size();
    auto inside = [&](const Vertex& v) { return above ? v.x >= at : v.x <= at; };
    for (size_t i = 0; i < n; ++i) {
        const Vertex& a = poly[i];
        const Vertex& b = poly[(i + 1) % n];
        const bool ia = inside(a), ib = inside(b);
        if (ia) out.push_back(a);
        // An edge from x = 2 to x = 10 cut at 4 gives t = 0.25, and its uv and colour move a
        // quarter of the way as well.
        if (ia != ib && a.x != b.x) out.push_back(Lerp(a, b, (at - a.x) / (b.x - a.x)));
    }
    return out;
}

}  // namespace

// Splits into a fan around corner 0, which is right for convex polygons alone: five corners give 0
// 1 2, 0 2 3 and 0 3 4.
void Batch::AddPolygon(const std::vector<Vertex>& poly) {
    if (poly.size() < 3) return;
    const int base = static_cast<int>(_verts.size());
    _verts.insert(_verts.end(), poly.begin(), poly.end());
    for (int i = 1; i + 1 < static_cast<int>(poly.size()); ++i)
        for (int k : {0, i, i + 1}) _indices.push_back(base + k);
    if (_verts.size() > 4000) Flush();
}

// The polygon in three pieces, the fade's rising edge, its solid middle and its falling edge,
// each with the alpha of its corners scaled by where they stand. Within a piece the alpha is
// linear in x, so the device's interpolation across each triangle is the exact fade.
void Batch::AddFaded(const std::vector<Vertex>& poly) {
    const Fade f = *_fade;
    float lo = poly[0].x, hi = poly[0].x;
    for (const Vertex& v : poly) lo = std::min(lo, v.x), hi = std::max(hi, v.x);
    if (hi <= f.x0 || lo >= f.x3) return;
    // Wholly inside the solid middle the alpha is 1 throughout, so no cutting is needed.
    if (lo >= f.x1 && hi <= f.x2) {
        AddPolygon(poly);
        return;
    }
    // With x0 = 100 and x1 = 120, a corner at 105 has its alpha scaled by 0.25.
    auto alphaAt = [&](float x) {
        if (x <= f.x0 || x >= f.x3) return 0.0f;
        if (x < f.x1) return (x - f.x0) / (f.x1 - f.x0);
        if (x > f.x2) return (f.x3 - x) / (f.x3 - f.x2);
        return 1.0f;
    };
    const float cuts[4] = {f.x0, f.x1, f.x2, f.x3};
    for (int band = 0; band < 3; ++band) {
        const float a = cuts[band], b = cuts[band + 1];
        // A band of no width is skipped, so x0 equal to x1 gives a hard edge and no division by
        // zero.
        if (!(b > a) || hi <= a || lo >= b) continue;
        std::vector<Vertex> piece = CutAt(CutAt(poly, a, true), b, false);
        if (piece.size() < 3) continue;
        // The middle band must keep its alpha: at a hard edge alphaAt returns 0 for x0, which
        // would wrongly fade the solid part.
        if (band != 1)
            for (Vertex& v : piece) v.color.a *= alphaAt(v.x);
        AddPolygon(piece);
    }
}

float Batch::LocalPerPixel(const Affine2D& local) const {
    Affine2D m = _toDevice * local;
    // Measures the x axis alone: a length of 4 gives 0.25 local units per pixel, and a collapsed
    // transform gives 0 instead of dividing by zero.
    float sx = std::sqrt(m.a * m.a + m.b * m.b);
    return sx > 0 ? 1.0f / sx : 0.0f;
}

void Batch::Flush() {
    if (_device && !_indices.empty()) _device->DrawTriangles(_texture, _verts, _indices, BlendMode::Alpha);
    _verts.clear();
    _indices.clear();
}

void Renderer::Fields(FieldVisitor& v) {
    Field(v, "sortingLayerName", sortingLayerName);
    Field(v, "sortingOrder", sortingOrder);
}

void Renderer::OnEnable() {
    // Numbered at the first enabling and kept from then on, so switching a renderer off and on
    // moves it to the end of the list but leaves its Sequence unchanged.
    if (_sequence == 0) _sequence = ++Seq();
    List().push_back(this);
}
// The list holds plain pointers, so this has to run before the renderer is destroyed.
void Renderer::OnDisable() { std::erase(List(), this); }
int Renderer::SortingLayerIndex() const { return SortingLayers::IndexOf(sortingLayerName); }
// This is the live list, not a copy: enabling or disabling a renderer while looping over it
// invalidates the iterators.
const std::vector<Renderer*>& Renderer::Enabled() { return List(); }

}  // namespace engine
