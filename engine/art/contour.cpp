/*
 * Turns a picture's alpha into closed loops, thins them, and tests or converts them. The tracer
 * visits each cell of the padded grid and stores directed segments, with a table from each grid
 * edge to the segment starting there; walking that table joins the segments into loops. Thinning
 * cuts a ring into two open chains and simplifies each. The outline call runs tracing, thinning
 * and the dropping of specks in that order, and the collider call moves its result into world
 * units.
 */
#include "engine/art/contour.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace engine::art {

namespace {

// Marching squares over the samples of a grid padded by one transparent sample on every side.
// Sample (i, j) of the padded grid is pixel (i - 1, j - 1).
class Tracer {
public:
    Tracer(const AlphaGrid& g, double t) : _g(g), _t(t), _w(g.width + 2), _h(g.height + 2) {}

    std::vector<Loop> Run() {
        size_t edges = static_cast<size_t>(_w) * _h * 2;
        _next.assign(edges, -1);
        for (int j = 0; j + 1 < _h; ++j)
            for (int i = 0; i + 1 < _w; ++i) Cell(i, j);
        std::vector<Loop> loops;
        std::vector<char> used(_segs.size(), 0);
        for (size_t s = 0; s < _segs.size(); ++s) {
            if (used[s]) continue;
            Loop loop;
            size_t cur = s;
            // A segment ends on the edge where the next one starts, so the walk returns to its
            // first segment, and the loop closes without repeating its first point.
            while (!used[cur]) {
                used[cur] = 1;
                loop.push_back(_segs[cur].from);
                int n = _next[_segs[cur].toEdge];
                if (n < 0) break;  // cannot happen with a consistent orientation
                cur = static_cast<size_t>(n);
            }
            if (loop.size() >= 3) loops.push_back(std::move(loop));
        }
        return loops;
    }

private:
    enum Edge { T, R, B, L };
    struct Seg {
        Point from;
        size_t toEdge;
    };

    double V(int i, int j) const { return _g.At(i - 1, j - 1); }
    bool In(int i, int j) const { return V(i, j) > _t; }
    Point SamplePos(int i, int j) const { return {i - 0.5, j - 0.5}; }
    // Two cells must give their shared edge the same id, or the chain breaks there. Horizontal
    // edges get even ids, vertical ones odd. With _w = 5, edge B of cell (1, 0) is (5 + 1) * 2 =
    // 12, and so is T of cell (1, 1).
    size_t EdgeId(int i, int j, Edge e) const {
        switch (e) {
            case T: return (static_cast<size_t>(j) * _w + i) * 2;
            case B: return (static_cast<size_t>(j + 1) * _w + i) * 2;
            case L: return (static_cast<size_t>(j) * _w + i) * 2 + 1;
            case R: return (static_cast<size_t>(j) * _w + i + 1) * 2 + 1;
        }
        return 0;
    }
    Point Crossing(int i, int j, Edge e) const {
        int ai = i, aj = j, bi = i, bj = j;
        switch (e) {
            case T: bi = i + 1; break;
            case B: aj = bj = j + 1, bi = i + 1; break;
            case L: bj = j + 1; break;
            case R: ai = bi = i + 1, bj = j + 1; break;
        }
        // Cell passes only edges with one end inside and one outside, so v0 and v1 differ and the
        // division is defined. Values 0 and 255 at level 127.5 give f = 0.5, halfway between the
        // samples.
        double v0 = V(ai, aj), v1 = V(bi, bj);
        double f = (_t - v0) / (v1 - v0);
        Point p0 = SamplePos(ai, aj), p1 = SamplePos(bi, bj);
        return p0 + (p1 - p0) * f;
    }
    // One piece of the level line across cell (i, j), between edges e1 and e2; k is a corner
    // of the cell on a known side of it (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left).
    void Add(int i, int j, Edge e1, Edge e2, int k) {
        static const int kdx[4] = {0, 1, 1, 0}, kdy[4] = {0, 0, 1, 1};
        Point p = Crossing(i, j, e1), q = Crossing(i, j, e2);
        Point kp = SamplePos(i + kdx[k], j + kdy[k]);
        double cross = (q.x - p.x) * (kp.y - p.y) - (q.y - p.y) * (kp.x - p.x);
        bool kin = In(i + kdx[k], j + kdy[k]);
        // Inside on the left when y points up, which is on the right in these y-down pixels.
        if ((kin && cross > 0) || (!kin && cross < 0)) {
            std::swap(p, q);
            std::swap(e1, e2);
        }
        // Must follow the swap, when e1 is the starting edge, and precede the push, while the size
        // is still the new segment's index.
        _next[EdgeId(i, j, e1)] = static_cast<int>(_segs.size());
        _segs.push_back({p, EdgeId(i, j, e2)});
    }
    void Cell(int i, int j) {
        // A pattern and its complement cut the same edges, so they share a case: 8 is only the
        // top-left corner inside, 7 all but that one. Add works out the direction from corner k.
        int c = (In(i, j) ? 8 : 0) | (In(i + 1, j) ? 4 : 0) | (In(i + 1, j + 1) ? 2 : 0) |
                (In(i, j + 1) ? 1 : 0);
        switch (c) {
            case 0:
            case 15: return;
            case 8:
            case 7: Add(i, j, T, L, 0); return;
            case 4:
            case 11: Add(i, j, T, R, 1); return;
            case 2:
            case 13: Add(i, j, R, B, 2); return;
            case 1:
            case 14: Add(i, j, B, L, 3); return;
            case 12:
            case 3: Add(i, j, L, R, 0); return;
            case 6:
            case 9: Add(i, j, T, B, 0); return;
            case 10:
            case 5: {
                // A saddle: the cell's mean decides whether the inside corners meet.
                double mean = (V(i, j) + V(i + 1, j) + V(i + 1, j + 1) + V(i, j + 1)) / 4;
                bool centreIn = mean > _t;
                // With c = 10 and corners 255, 0, 255, 0 the mean is 127.5, not above a level of
                // 127.5, so the two inside corners are cut off separately. A higher mean joins
                // them and cuts off the outside corners instead.
                bool cutAC = (c == 10) != centreIn;  // corners a and c sit alone
                if (cutAC) {
                    Add(i, j, T, L, 0);
                    Add(i, j, R, B, 2);
                } else {
                    Add(i, j, T, R, 1);
                    Add(i, j, B, L, 3);
                }
                return;
            }
        }
    }

    // Held by reference, so the grid must outlive the tracer.
    const AlphaGrid& _g;
    double _t;
    int _w, _h;
    std::vector<int> _next;
    std::vector<Seg> _segs;
};

double DistToSegment(Point p, Point a, Point b) {
    Point ab = b - a, ap = p - a;
    double len2 = ab.x * ab.x + ab.y * ab.y;
    // A segment of zero length gives t = 0, so the distance is to point a.
    double t = len2 > 0 ? (ap.x * ab.x + ap.y * ab.y) / len2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    Point c = a + ab * t;
    return std::hypot(p.x - c.x, p.y - c.y);
}

// Open Douglas–Peucker on pts[first..last] (indices into a ring), appending kept points but
// the last one.
void SimplifyChain(const Loop& ring, size_t first, size_t last, double tol, Loop& out) {
    size_t n = ring.size();
    // The second chain ends at index n, which wraps round to the ring's first point.
    auto at = [&](size_t k) { return ring[k % n]; };
    std::vector<std::pair<size_t, size_t>> stack{{first, last}};
    std::vector<char> keep(last - first + 1, 0);
    keep[0] = keep[last - first] = 1;
    while (!stack.empty()) {
        auto [a, b] = stack.back();
        stack.pop_back();
        double best = -1;
        size_t bi = a;
        for (size_t k = a + 1; k < b; ++k) {
            double d = DistToSegment(at(k), at(a), at(b));
            if (d > best) {
                best = d;
                bi = k;
            }
        }
        if (best > tol) {
            keep[bi - first] = 1;
            stack.push_back({a, bi});
            stack.push_back({bi, b});
        }
    }
    // The last point is left out because the next chain begins with it; otherwise it would appear
    // twice.
    for (size_t k = first; k < last; ++k)
        if (keep[k - first]) out.push_back(at(k));
}

}  // namespace

std::vector<Loop> TraceContours(const AlphaGrid& grid, double threshold) {
    if (grid.width <= 0 || grid.height <= 0) return {};
    return Tracer(grid, threshold).Run();
}

Loop SimplifyLoop(const Loop& loop, double tolerance) {
    size_t n = loop.size();
    if (n <= 3) return loop;
    // Split the ring at its first point and the point farthest from it.
    size_t far = 0;
    // Starting below zero makes far at least 1 even when all points coincide, so neither chain is
    // empty.
    double best = -1;
    for (size_t k = 1; k < n; ++k) {
        double d = std::hypot(loop[k].x - loop[0].x, loop[k].y - loop[0].y);
        if (d > best) {
            best = d;
            far = k;
        }
    }
    Loop out;
    SimplifyChain(loop, 0, far, tolerance, out);
    SimplifyChain(loop, far, n, tolerance, out);
    return out;
}

// Loops straight from the tracer are in y-down pixels, where outer boundaries come out negative
// and holes positive.
double SignedArea(const Loop& loop) {
    double a = 0;
    for (size_t i = 0, n = loop.size(); i < n; ++i) {
        const Point& p = loop[i];
        const Point& q = loop[(i + 1) % n];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

bool InsideLoops(const std::vector<Loop>& loops, Point p) {
    bool in = false;
    // An edge counts only when exactly one end lies above p.y, so a vertex level with the point is
    // not counted twice and the divisor is never zero. An empty loop adds nothing.
    for (auto& l : loops)
        for (size_t i = 0, j = l.size() - 1; i < l.size(); j = i++)
            if ((l[i].y > p.y) != (l[j].y > p.y) &&
                p.x < (l[j].x - l[i].x) * (p.y - l[i].y) / (l[j].y - l[i].y) + l[i].x)
                in = !in;
    return in;
}

std::vector<Loop> TraceOutline(const AlphaGrid& grid, double tolerance, double minArea,
                               double threshold) {
    std::vector<Loop> out;
    for (auto& l : TraceContours(grid, threshold)) {
        Loop s = SimplifyLoop(l, tolerance);
        // Thinning can leave just two points, which enclose nothing. The area is taken without its
        // sign, so small holes are dropped as well as small specks.
        if (s.size() >= 3 && std::abs(SignedArea(s)) >= minArea) out.push_back(std::move(s));
    }
    return out;
}

std::vector<Loop> ColliderFromAlpha(const AlphaGrid& grid, double tolerancePx) {
    std::vector<Loop> out;
    for (auto& l : TraceOutline(grid, tolerancePx)) {
        Loop w;
        // Moves the origin to the picture's centre and flips y. In a 200 by 100 picture, pixel
        // point (150, 100) becomes (0.5, -0.5).
        for (auto& p : l)
            w.push_back({(p.x - grid.width / 2.0) / kPixelsPerUnit, (grid.height / 2.0 - p.y) / kPixelsPerUnit});
        out.push_back(std::move(w));
    }
    return out;
}

}  // namespace engine::art
