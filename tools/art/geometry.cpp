/*
 * Builds outlines from path text or simple shapes, and supplies affine maps and bounds for them.
 * ParsePath runs a PathReader over the text, which rewrites every accepted command as a move,
 * line, cubic or close segment with absolute points. The shape functions emit the same segment
 * kinds directly, so code that consumes an outline needs no case for arcs, quadratics or
 * horizontal lines. OutlineBounds sends the points through an Affine while it collects the box.
 */
#include "tools/art/geometry.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>

namespace art {

// The offset e, f is chosen so that the point about maps to itself. For 90 degrees about (1, 0) it
// is (1, -1), which takes (2, 0) to (1, 1).
Affine Affine::Rotate(double degrees, Point about) {
    double r = degrees * std::numbers::pi / 180, cs = std::cos(r), sn = std::sin(r);
    Affine m{cs, sn, -sn, cs, 0, 0};
    m.e = about.x - (cs * about.x - sn * about.y);
    m.f = about.y - (sn * about.x + cs * about.y);
    return m;
}

// The offset keeps about fixed: doubling x about 10 gives e = -10, so 10 stays and 12 becomes 14.
Affine Affine::Scale(double sx, double sy, Point about) {
    return {sx, 0, 0, sy, about.x - sx * about.x, about.y - sy * about.y};
}

// m acts first, so its offset also passes through this matrix. A scale by 2 after a shift of 3
// shifts by 6; the other order shifts by 3.
Affine Affine::After(const Affine& m) const {
    // this ∘ m
    return {a * m.a + c * m.b, b * m.a + d * m.b, a * m.c + c * m.d,
            b * m.c + d * m.d, a * m.e + c * m.f + e, b * m.e + d * m.f + f};
}

namespace {

// A cursor over text it does not own, so the characters must outlive the reader. _i only moves
// forward, so one reader serves one Read.
class PathReader {
public:
    explicit PathReader(std::string_view t) : _t(t) {}

    Outline Read() {
        Outline out;
        SkipSpace();
        if (AtEnd()) Fail("the path is empty");
        // The command in force. It survives between rounds, so further coordinate groups need no
        // new letter.
        char cmd = 0;
        Point current{}, start{};
        bool any = false;
        while (true) {
            SkipSpace();
            if (AtEnd()) break;
            char c = _t[_i];
            // The cast matters: isalpha is undefined for negative char values, which bytes outside
            // ASCII can produce.
            if (std::isalpha(static_cast<unsigned char>(c))) {
                if (std::string_view("mlhvcqz").find(c) != std::string_view::npos)
                    Fail(std::string("relative command '") + c +
                         "' is not supported: write absolute coordinates with '" +
                         static_cast<char>(std::toupper(c)) + "'");
                if (std::string_view("MLHVCQZ").find(c) == std::string_view::npos)
                    Fail(std::string("unknown command '") + c + "'");
                cmd = c;
                ++_i;
                if (!any && cmd != 'M') Fail("a path begins with 'M'");
                any = true;
                // Z takes no numbers, so it skips the switch. The pen returns to the start of the
                // subpath, from where a following H or L continues.
                if (cmd == 'Z') {
                    out.push_back({Segment::Kind::Close, {}});
                    current = start;
                    continue;
                }
            } else if (!any) {
                Fail("a path begins with 'M'");
            } else if (cmd == 'Z' || cmd == 0) {
                Fail("numbers after 'Z' need a command letter first");
            }
            // One group of coordinates for the current command.
            switch (cmd) {
                // "M 0 0 10 0 10 10" gives one move and two lines. start is set only here, so a
                // later Z returns to this point.
                case 'M': {
                    Point p = ReadPoint(cmd);
                    out.push_back({Segment::Kind::Move, {p}});
                    current = start = p;
                    cmd = 'L';  // further pairs after M are lines, as in SVG
                    break;
                }
                case 'L': {
                    Point p = ReadPoint(cmd);
                    out.push_back({Segment::Kind::Line, {p}});
                    current = p;
                    break;
                }
                case 'H': {
                    // The missing coordinate comes from the pen, so each case must keep current up
                    // to date: "M 5 7 H 20" draws to (20, 7).
                    Point p{ReadNumber(cmd), current.y};
                    out.push_back({Segment::Kind::Line, {p}});
                    current = p;
                    break;
                }
                case 'V': {
                    Point p{current.x, ReadNumber(cmd)};
                    out.push_back({Segment::Kind::Line, {p}});
                    current = p;
                    break;
                }
                case 'C': {
                    // Separate declarators are evaluated left to right. Passing the three reads as
                    // function arguments would leave their order open.
                    Point c1 = ReadPoint(cmd), c2 = ReadPoint(cmd), p = ReadPoint(cmd);
                    out.push_back({Segment::Kind::Cubic, {c1, c2, p}});
                    current = p;
                    break;
                }
                case 'Q': {
                    // From (0, 0) with q = (3, 3) and p = (6, 0) the controls become (2, 2) and
                    // (4, 2). current must still be the old pen position here.
                    Point q = ReadPoint(cmd), p = ReadPoint(cmd);
                    // The same curve as a cubic: controls two thirds of the way to q.
                    Point c1 = current + (q - current) * (2.0 / 3);
                    Point c2 = p + (q - p) * (2.0 / 3);
                    out.push_back({Segment::Kind::Cubic, {c1, c2, p}});
                    current = p;
                    break;
                }
                default: Fail("unexpected text");
            }
        }
        return out;
    }

private:
    bool AtEnd() const { return _i >= _t.size(); }
    void SkipSpace() {
        while (!AtEnd() && (std::isspace(static_cast<unsigned char>(_t[_i])) || _t[_i] == ','))
            ++_i;
    }
    [[noreturn]] void Fail(const std::string& what) const {
        throw ArtError("path: " + what + " at character " + std::to_string(_i + 1));
    }
    // from_chars neither skips spaces nor takes a leading plus, so both are handled first. It
    // stops at the first character that cannot continue the number, so "10-5" reads as 10 and then
    // -5. It also accepts "inf" and "nan", which the isfinite test rejects. _i advances only on
    // success, so an error points at the start of the number.
    double ReadNumber(char cmd) {
        SkipSpace();
        if (AtEnd()) Fail(std::string("expected a number after '") + cmd + "', the path ends");
        const char* b = _t.data() + _i;
        const char* e = _t.data() + _t.size();
        if (*b == '+') ++b;
        double v = 0;
        auto r = std::from_chars(b, e, v);
        if (r.ec != std::errc() || !std::isfinite(v))
            Fail(std::string("expected a number after '") + cmd + "'");
        _i = static_cast<size_t>(r.ptr - _t.data());
        return v;
    }
    Point ReadPoint(char cmd) {
        double x = ReadNumber(cmd);
        double y = ReadNumber(cmd);
        return {x, y};
    }

    std::string_view _t;
    size_t _i = 0;
};

}  // namespace

Outline ParsePath(std::string_view text) { return PathReader(text).Read(); }

// Starts at the largest x and heads towards larger y. Each arc ends where the next begins, with
// handles parallel to the axes, so the joints are smooth.
Outline EllipseOutline(double cx, double cy, double rx, double ry) {
    // Four cubic quarter arcs (the usual 0.5523 handle length).
    const double k = 0.5522847498307936;
    Outline o;
    o.push_back({Segment::Kind::Move, {{cx + rx, cy}}});
    o.push_back({Segment::Kind::Cubic, {{cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry}}});
    o.push_back({Segment::Kind::Cubic, {{cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy}}});
    o.push_back({Segment::Kind::Cubic, {{cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry}}});
    o.push_back({Segment::Kind::Cubic, {{cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy}}});
    o.push_back({Segment::Kind::Close, {}});
    return o;
}

Outline CircleOutline(double cx, double cy, double r) { return EllipseOutline(cx, cy, r, r); }

Outline RectOutline(double x, double y, double w, double h, double radius) {
    Outline o;
    // Limits the radius to half the shorter side, so corners cannot overlap: a 40x20 rectangle
    // with radius 15 gets 10. clamp needs its lower bound not above the upper one, so w and h must
    // not be negative.
    double r = std::clamp(radius, 0.0, std::min(w, h) / 2);
    if (r <= 0) {
        o.push_back({Segment::Kind::Move, {{x, y}}});
        o.push_back({Segment::Kind::Line, {{x + w, y}}});
        o.push_back({Segment::Kind::Line, {{x + w, y + h}}});
        o.push_back({Segment::Kind::Line, {{x, y + h}}});
        o.push_back({Segment::Kind::Close, {}});
        return o;
    }
    // Already scaled by r, so it is a length: for r = 10 it is about 5.52, and the controls sit
    // about 4.48 from the corner. The path runs in the same direction as the square one above.
    const double k = 0.5522847498307936 * r;
    double x1 = x + w, y1 = y + h;
    o.push_back({Segment::Kind::Move, {{x + r, y}}});
    o.push_back({Segment::Kind::Line, {{x1 - r, y}}});
    o.push_back({Segment::Kind::Cubic, {{x1 - r + k, y}, {x1, y + r - k}, {x1, y + r}}});
    o.push_back({Segment::Kind::Line, {{x1, y1 - r}}});
    o.push_back({Segment::Kind::Cubic, {{x1, y1 - r + k}, {x1 - r + k, y1}, {x1 - r, y1}}});
    o.push_back({Segment::Kind::Line, {{x + r, y1}}});
    o.push_back({Segment::Kind::Cubic, {{x + r - k, y1}, {x, y1 - r + k}, {x, y1 - r}}});
    o.push_back({Segment::Kind::Line, {{x, y + r}}});
    o.push_back({Segment::Kind::Cubic, {{x, y + r - k}, {x + r - k, y}, {x + r, y}}});
    o.push_back({Segment::Kind::Close, {}});
    return o;
}

// The closing edge comes from the Close segment, so the first point need not be repeated. No
// points give an empty outline.
Outline PolygonOutline(const std::vector<Point>& points) {
    Outline o;
    for (size_t i = 0; i < points.size(); ++i)
        o.push_back({i == 0 ? Segment::Kind::Move : Segment::Kind::Line, {points[i]}});
    if (!points.empty()) o.push_back({Segment::Kind::Close, {}});
    return o;
}

// Cubics count with their control points, which enclose the curve, so the box can be larger than
// the shape. A curve from (0, 0) to (4, 0) with controls (0, 4) and (4, 4) reaches y = 3, but the
// box reaches 4. Points are mapped before they are added, since the box of a rotated shape is not
// its rotated box.
Box OutlineBounds(const Outline& o, const Affine& m) {
    Box b;
    for (auto& s : o) {
        switch (s.kind) {
            case Segment::Kind::Move:
            case Segment::Kind::Line: b.Add(m.Apply(s.p[0])); break;
            case Segment::Kind::Cubic:
                for (auto& p : s.p) b.Add(m.Apply(p));
                break;
            case Segment::Kind::Close: break;
        }
    }
    return b;
}

}  // namespace art
