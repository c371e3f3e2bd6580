#pragma once
// Plain 2D geometry of the art pipeline: points, affine maps, outlines made of line and cubic
// segments, and the SVG-like path text the sources are written in.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/art/geometry.h"

namespace art {

using namespace engine::art;

// x' = a x + c y + e, y' = b x + d y + f (cairo's order).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    static Affine Translate(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
    static Affine Rotate(double degrees, Point about);
    static Affine Scale(double sx, double sy, Point about);
    Point Apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // This map applied after `first`.
    Affine After(const Affine& first) const;
};

struct Segment {
    enum class Kind { Move, Line, Cubic, Close };
    Kind kind = Kind::Move;
    Point p[3];  // Move/Line: p[0]; Cubic: two controls and the end point
};
using Outline = std::vector<Segment>;

// Parses "M x y L x y C x1 y1 x2 y2 x y Q x1 y1 x y H x V y Z" (absolute coordinates; a
// command letter may be followed by several coordinate groups). Throws ArtError with the
// offending character position.
Outline ParsePath(std::string_view text);

Outline CircleOutline(double cx, double cy, double r);
Outline EllipseOutline(double cx, double cy, double rx, double ry);
Outline RectOutline(double x, double y, double w, double h, double radius);
Outline PolygonOutline(const std::vector<Point>& points);

// A box around every point of the outline after the map (control points included, so it is
// never too small).
Box OutlineBounds(const Outline& o, const Affine& m);

}  // namespace art
