/*
 * Makes parts easier to grab by swapping their collider outline for a padded convex hull, and puts
 * the exact outline back on request. Padding measures the hull's narrowest width and, if that is
 * too small, surrounds each corner with a ring of points and takes the hull again. The first
 * padding saves the exact outline, which later paddings and the restore both start from.
 */
#include "puzzle/hit_area.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/input/collider.h"

namespace {

// Positive when o, a, b turn left, and twice the triangle's area in size: (0,0), (1,0), (0,1) give
// 1.
float Cross(engine::Vector2 o, engine::Vector2 a, engine::Vector2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

}  // namespace

engine::PolygonCollider2D* HitArea::Collider() const { return GetComponent<engine::PolygonCollider2D>(); }

std::vector<engine::Vector2> HitArea::Hull(const std::vector<std::vector<engine::Vector2>>& paths) {
    std::vector<engine::Vector2> pts;
    for (const auto& p : paths) pts.insert(pts.end(), p.begin(), p.end());
    // Ordering by x and then y brings duplicates together for unique and gives the hull sweeps
    // their left-to-right order.
    std::sort(pts.begin(), pts.end(), [](engine::Vector2 a, engine::Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    if (pts.size() < 3) return pts;
    std::vector<engine::Vector2> h(2 * pts.size());
    size_t k = 0;
    // Lower chain. Testing for <= 0 drops points on a straight edge as well as right turns.
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && Cross(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
        h[k++] = pts[i];
    }
    // Upper chain, right to left; t keeps it from popping points of the finished lower chain.
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross(h[k - 2], h[k - 1], pts[i - 1]) <= 0) --k;
        h[k++] = pts[i - 1];
    }
    // The second sweep ends on the starting point again, so the last entry is dropped.
    h.resize(k - 1);
    return h;
}

float HitArea::MinWidth(const std::vector<engine::Vector2>& hull) {
    if (hull.size() < 3) return 0;
    float best = INFINITY;
    for (size_t i = 0; i < hull.size(); ++i) {
        engine::Vector2 a = hull[i], b = hull[(i + 1) % hull.size()];
        float len = std::hypot(b.x - a.x, b.y - a.y);
        if (len <= 0) continue;
        float far = 0;
        // The narrowest width of a convex polygon occurs flush with one of its edges, so the
        // farthest corner from each edge is enough: a 4x1 box gives 1 and 4, and the answer is 1.
        for (engine::Vector2 p : hull) far = std::max(far, std::abs(Cross(a, b, p)) / len);
        best = std::min(best, far);
    }
    return std::isfinite(best) ? best : 0;
}

std::vector<engine::Vector2> HitArea::Grown(const std::vector<engine::Vector2>& hull, float by) {
    if (by <= 0) return hull;
    std::vector<std::vector<engine::Vector2>> ring(1);
    constexpr int kPoints = 16;
    // A point alone or a segment grows to a disc or a capsule as well.
    for (engine::Vector2 p : hull)
        for (int i = 0; i < kPoints; ++i) {
            float a = static_cast<float>(i) * 6.2831853f / kPoints;
            // Outward by at least `by` along every direction: the circumscribed polygon.
            float r = by / std::cos(3.14159265f / kPoints);
            ring[0].push_back({p.x + r * std::cos(a), p.y + r * std::sin(a)});
        }
    return Hull(ring);
}

void HitArea::Pad(float minAcross) {
    engine::PolygonCollider2D* c = Collider();
    if (!c) return;
    // Saved once only; a repeated Pad would otherwise take the padded hull for the exact outline
    // and grow it further.
    if (!_saved) {
        _exact = c->Paths();
        _saved = true;
    }
    std::vector<engine::Vector2> hull = Hull(_exact);
    if (hull.empty()) return;
    float w = MinWidth(hull);
    // Half the shortfall goes on each side: width 0.2 with 0.5 wanted grows by 0.15 all round.
    if (w < minAcross) hull = Grown(hull, (minAcross - w) * 0.5f);
    c->SetPathCount(1);
    c->SetPath(0, hull);
}

void HitArea::Restore() {
    engine::PolygonCollider2D* c = Collider();
    if (!c || !_saved) return;
    c->SetPathCount(static_cast<int>(_exact.size()));
    for (size_t i = 0; i < _exact.size(); ++i) c->SetPath(static_cast<int>(i), _exact[i]);
}
