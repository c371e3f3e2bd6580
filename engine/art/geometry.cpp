/*
 * Grows bounding boxes and rounds numbers to a step.
 */
#include "engine/art/geometry.h"

#include <algorithm>
#include <cmath>

namespace engine::art {

void Box::Add(Point p) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
}

void Box::Add(const Box& b) {
    if (b.Empty()) return;
    Add(Point{b.x0, b.y0});
    Add(Point{b.x1, b.y1});
}

// The step should be one over a whole number; above 2, inv becomes 0 and the result is not a
// number.
double Round(double v, double step) {
    double inv = std::round(1 / step);
    double r = std::round(v * inv) / inv;
    return r == 0 ? 0 : r;  // no "-0"
}

}  // namespace engine::art
