#pragma once
// Plain 2D geometry shared by the art pipeline and the game's own picture preparation: points,
// boxes, and the error every art problem becomes.

#include <stdexcept>

namespace engine::art {

// Every problem with a drawing ends up as one of these, saying what is wrong and where.
class ArtError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Point {
    double x = 0, y = 0;
};
inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point operator*(Point a, double k) { return {a.x * k, a.y * k}; }

struct Box {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    bool Empty() const { return x0 > x1 || y0 > y1; }
    void Add(Point p);
    void Add(const Box& b);
    Box Grown(double d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
    double Width() const { return Empty() ? 0 : x1 - x0; }
    double Height() const { return Empty() ? 0 : y1 - y0; }
};

// Rounds for the files we write: short numbers, no binary noise.
double Round(double v, double step = 1e-4);

// Pictures are drawn at this many pixels a world unit.
constexpr double kPixelsPerUnit = 100;

}  // namespace engine::art
