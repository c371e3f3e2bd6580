/*
 * Keeps one shared list of enabled colliders and tells whether a world point lies inside a
 * collider. OnEnable and OnDisable maintain the list, which the event system walks through
 * Enabled(). OverlapPoint moves the point into local space, takes off the offset and leaves the
 * shape test to the subclass's ContainsLocal.
 */
#include "engine/input/collider.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/data/fields.h"

namespace engine {
namespace {
std::vector<Collider2D*>& List() {
    static std::vector<Collider2D*> l;
    return l;
}
const std::vector<Vector2>& EmptyPath() {
    static const std::vector<Vector2> e;
    return e;
}
}  // namespace

bool PointInPaths(const std::vector<std::vector<Vector2>>& paths, Vector2 p) {
    bool inside = false;
    for (const auto& path : paths) {
        size_t n = path.size();
        if (n < 3) continue;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const Vector2& a = path[i];
            const Vector2& b = path[j];
            // An edge counts when just one of its ends is above p.y. A vertex shared by two edges
            // is thus not counted twice on the way through, and the division below never meets a
            // level edge.
            if ((a.y > p.y) != (b.y > p.y)) {
                float x = (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x;
                // For the square (0, 0) to (2, 2) and p = (1, 1), only the edge at x = 2 lies to
                // the right: one flip, so inside.
                if (p.x < x) inside = !inside;
            }
        }
    }
    return inside;
}

void Collider2D::Fields(FieldVisitor& v) { Field(v, "offset", offset); }
void Collider2D::OnEnable() { List().push_back(this); }
void Collider2D::OnDisable() { std::erase(List(), this); }
const std::vector<Collider2D*>& Collider2D::Enabled() { return List(); }

bool Collider2D::OverlapPoint(Vector2 world) const {
    Vector3 local = GetTransform().InverseTransformPoint({world.x, world.y, 0});
    return ContainsLocal(Vector2{local.x, local.y} - offset);
}

void PolygonCollider2D::Fields(FieldVisitor& v) {
    Collider2D::Fields(v);
    Field(v, "paths", _paths);
}

void PolygonCollider2D::SetPathCount(int n) { _paths.resize(static_cast<size_t>(std::max(0, n))); }

const std::vector<Vector2>& PolygonCollider2D::GetPath(int i) const {
    return i >= 0 && i < PathCount() ? _paths[static_cast<size_t>(i)] : EmptyPath();
}

void PolygonCollider2D::SetPath(int i, std::vector<Vector2> points) {
    if (i < 0) return;
    // Skipped indexes become empty paths, which PointInPaths passes over.
    if (i >= PathCount()) _paths.resize(static_cast<size_t>(i) + 1);
    _paths[static_cast<size_t>(i)] = std::move(points);
}

bool PolygonCollider2D::ContainsLocal(Vector2 local) const { return PointInPaths(_paths, local); }

void BoxCollider2D::Fields(FieldVisitor& v) {
    Collider2D::Fields(v);
    Field(v, "size", size);
}
bool BoxCollider2D::ContainsLocal(Vector2 p) const {
    return std::abs(p.x) <= size.x / 2 && std::abs(p.y) <= size.y / 2;
}

void CircleCollider2D::Fields(FieldVisitor& v) {
    Collider2D::Fields(v);
    Field(v, "radius", radius);
}
bool CircleCollider2D::ContainsLocal(Vector2 p) const { return p.x * p.x + p.y * p.y <= radius * radius; }

}  // namespace engine
