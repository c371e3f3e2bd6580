/*
 * Gathers quads and triangles, moves their corners to device pixels on the CPU and sends them to
 * the device in one call for as long as the texture stays the same. A batch goes out when the
 * texture changes, when it passes 4000 vertices, or when Flush or the destructor runs. The file
 * also keeps the process-wide list of enabled renderers, which OnEnable and OnDisable maintain and
 * Enabled hands out by reference.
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
// Counts up from 0 before use, so the first renderer gets 1 and 0 can mean "not numbered yet".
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
    // With no device there are no edges to test against; Flush later discards such geometry.
    if (!_device) return true;
    return x1 >= 0 && y1 >= 0 && x0 <= static_cast<float>(_device->Width()) && y0 <= static_cast<float>(_device->Height());
}

void Batch::Quad(const Texture* tex, const Affine2D& local, const Vector2 corners[4], float u0,
                 float v0, float u1, float v1, Color color) {
    // The batch holds one texture at a time, so what was gathered for the old one must be drawn
    // before the new one is noted.
    if (tex != _texture) {
        Flush();
        _texture = tex;
    }
    Affine2D m = _toDevice * local;
    Vector3 p[4];
    for (int i = 0; i < 4; ++i) p[i] = m.Apply({corners[i].x, corners[i].y, 0});
    if (!Visible(p)) return;
    int base = static_cast<int>(_verts.size());
    // Corners run bottom-left, top-left, top-right, bottom-right, and v grows downwards, so the
    // two bottom corners take v1.
    const float us[4] = {u0, u0, u1, u1};
    const float vs[4] = {v1, v0, v0, v1};
    for (int i = 0; i < 4; ++i) _verts.push_back({p[i].x, p[i].y, us[i], vs[i], color});
    for (int i : {0, 1, 2, 0, 2, 3}) _indices.push_back(base + i);
    if (_verts.size() > 4000) Flush();
}

void Batch::Triangles(const Texture* tex, const std::vector<Vertex>& localVerts,
                      const std::vector<int>& indices, const Affine2D& local) {
    if (tex != _texture) {
        Flush();
        _texture = tex;
    }
    Affine2D m = _toDevice * local;
    int base = static_cast<int>(_verts.size());
    for (const Vertex& v : localVerts) {
        Vector3 p = m.Apply({v.x, v.y, 0});
        _verts.push_back({p.x, p.y, v.u, v.v, v.color});
    }
    // Incoming indices count from 0 within localVerts; base shifts them past the vertices already
    // gathered.
    for (int i : indices) _indices.push_back(base + i);
    if (_verts.size() > 4000) Flush();
}

float Batch::LocalPerPixel(const Affine2D& local) const {
    Affine2D m = _toDevice * local;
    float sx = std::sqrt(m.a * m.a + m.b * m.b);
    // A transform that doubles x lengths gives 0.5; one that collapses x gives 0 instead of a
    // division by zero.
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
    // Numbered once only, so disabling and enabling again moves a renderer to the end of the list
    // but keeps its creation order.
    if (_sequence == 0) _sequence = ++Seq();
    List().push_back(this);
}
void Renderer::OnDisable() { std::erase(List(), this); }
int Renderer::SortingLayerIndex() const { return SortingLayers::IndexOf(sortingLayerName); }
const std::vector<Renderer*>& Renderer::Enabled() { return List(); }

}  // namespace engine
