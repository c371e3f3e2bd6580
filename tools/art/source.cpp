/*
 * Turns parsed JSON into checked art structures: items, pictures and templates, with shapes
 * already reduced to outlines, paints, strokes and transforms. Control runs top down: ParseItem
 * and ParsePictures read the palette first, then the outline defaults that may use its colours,
 * then the shapes, which take both through ShapeDefaults. A `where` text grows on the way down, so
 * that a failure deep in a colour or number still names its file and place. The first fault throws
 * ArtError and ends the reading; nothing is collected or repaired. ReadJsonFile supplies the
 * document, and the caller picks the reader that suits it.
 */
#include "tools/art/source.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace art {

namespace {

// Being noreturn is what lets callers use a value right after a failed check, and lets a branch
// that ends in Fail go without a return. The message reads "place: fault", and nested places are
// joined by the callers with further colons.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw ArtError(where + ": " + what);
}

// Unknown members are typing mistakes far more often than intentions: say so.
void CheckKeys(const Json& j, std::initializer_list<const char*> allowed, const std::string& where) {
    // Walks by key, so j must be an object; callers test is_object() first to give their own
    // message. "comment" and keys that begin with "//" pass at each level where this check is
    // used, which leaves room for notes inside the sources.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k == "comment" || k.starts_with("//")) continue;
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return k == a; }))
            Fail(where, "unknown member '" + k + "'");
    }
}

// Integers are accepted as well and widened to double. The finite test matters because a Json
// value can hold infinity or NaN, and a later range check such as `v <= 0` is false for NaN and
// would let it through.
double Number(const Json& j, const std::string& where, const std::string& what) {
    if (!j.is_number()) Fail(where, what + " must be a number");
    double v = j.get<double>();
    if (!std::isfinite(v)) Fail(where, what + " must be a finite number");
    return v;
}

// The length must match exactly, and callers rely on it: they index v[0] to v[n - 1] with no test
// of their own. A bad element is reported under the name of the whole list, without its index.
std::vector<double> Numbers(const Json& j, size_t n, const std::string& where, const std::string& what) {
    if (!j.is_array() || j.size() != n)
        Fail(where, what + " must be a list of " + std::to_string(n) + " numbers");
    std::vector<double> v;
    for (auto& x : j) v.push_back(Number(x, where, what));
    return v;
}

Point PointOf(const Json& j, const std::string& where, const std::string& what) {
    auto v = Numbers(j, 2, where, what);
    return {v[0], v[1]};
}

std::string String(const Json& j, const std::string& where, const std::string& what) {
    if (!j.is_string()) Fail(where, what + " must be a text");
    return j.get<std::string>();
}

// Returns -1 for a character that is not hexadecimal, so the caller has to test the sign before it
// combines two digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A missing colour and "none" are not errors here: both give back the default Paint, and
// ParseShape decides afterwards whether a shape without fill still has something to draw. Other
// texts are solid colours, and objects are gradients.
Paint ParsePaint(const Json& j, const Palette* palette, const std::string& where) {
    Paint p;
    if (j.is_null() || (j.is_string() && j.get<std::string>() == "none")) return p;
    if (j.is_string()) {
        p.kind = Paint::Kind::Solid;
        p.color = ParseColor(j, palette, where);
        return p;
    }
    if (!j.is_object()) Fail(where, "fill must be a colour, \"none\" or a gradient");
    CheckKeys(j, {"linear", "radial", "stops"}, where + ": fill");
    // The two sides are equal when both members are present and also when neither is, so this one
    // comparison enforces "exactly one".
    if (j.contains("linear") == j.contains("radial"))
        Fail(where, "a gradient fill has either \"linear\" or \"radial\"");
    if (j.contains("linear")) {
        p.kind = Paint::Kind::Linear;
        p.coords = Numbers(j["linear"], 4, where, "\"linear\" ([x0, y0, x1, y1])");
    } else {
        p.kind = Paint::Kind::Radial;
        const Json& r = j["radial"];
        size_t n = r.is_array() ? r.size() : 0;
        // Five numbers select the form with a focus point; each other length, and a value that is
        // no list (n = 0), is checked against 3. A list of four therefore fails in Numbers, with a
        // message that shows both permitted forms. Either way coords[2] is the radius, which the
        // next check depends on.
        p.coords = Numbers(r, n == 5 ? 5 : 3, where, "\"radial\" ([cx, cy, r] or [cx, cy, r, fx, fy])");
        if (p.coords[2] <= 0) Fail(where, "a radial gradient needs a positive radius");
    }
    if (!j.contains("stops") || !j["stops"].is_array() || j["stops"].size() < 2)
        Fail(where, "a gradient needs \"stops\": at least two [t, colour] pairs");
    // Stops are kept in the order of the list; each t is checked for its own range only, not
    // against its neighbours. The colours may be palette references, resolved here to plain
    // values.
    for (auto& s : j["stops"]) {
        if (!s.is_array() || s.size() != 2) Fail(where, "a gradient stop is [t, colour]");
        double t = Number(s[0], where, "a stop's t");
        if (t < 0 || t > 1) Fail(where, "a stop's t lies between 0 and 1");
        p.stops.push_back({t, ParseColor(s[1], palette, where)});
    }
    return p;
}

// Lettering: {"text": "Cars", "at": [x, y] (the baseline's anchor), "size": cap-to-descender
// height in units, "align": "left" | "center" | "right", "bold": true}. The glyphs' outlines
// come from DejaVu Sans through cairo, so they fill and stroke like any other shape.
Outline ParseText(const Json& j, const std::string& where) {
    if (!j.is_object()) Fail(where, "\"text\" is {\"text\": ..., \"at\": [x, y], \"size\": h}");
    CheckKeys(j, {"text", "at", "size", "align", "bold"}, where + ": text");
    // A missing "text" becomes a null Json through value(), so String reports it the same way as a
    // member of the wrong type.
    const std::string text = String(j.value("text", Json()), where, "the text's \"text\"");
    if (text.empty()) Fail(where, "the text is empty");
    const Point at = j.contains("at") ? PointOf(j["at"], where, "the text's \"at\"") : Point{};
    const double size = j.contains("size") ? Number(j["size"], where, "the text's \"size\"") : 0.5;
    if (size <= 0) Fail(where, "the text's \"size\" must be positive");
    const std::string align = j.contains("align") ? String(j["align"], where, "\"align\"") : "center";
    if (align != "left" && align != "center" && align != "right") Fail(where, "\"align\" is left, center or right");
    bool bold = false;
    if (j.contains("bold")) {
        if (!j["bold"].is_boolean()) Fail(where, "\"bold\" is true or false");
        bold = j["bold"].get<bool>();
    }
    // Laid out at 100 pixels a unit, the pictures' own scale, then brought back to units.
    constexpr double kScale = 100;
    // Nothing is ever painted: the surface exists only because cairo needs a context to measure
    // text and build its path, so one pixel is enough. The input checks stand above this line, so
    // their exceptions cannot leave cairo objects behind.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size * kScale);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // The anchor is placed by the advance width, not by the inked box. With an advance of 200
    // pixels the pen starts at 0 for left, -100 for center and -200 for right; centred lettering
    // at x = 3 thus begins at 3 - 100 / 100 = 2 units.
    const double x0 = align == "left" ? 0 : align == "right" ? -ext.x_advance : -ext.x_advance / 2;
    cairo_move_to(cr, x0, 0);
    cairo_text_path(cr, text.c_str());
    cairo_path_t* path = cairo_copy_path(cr);
    Outline o;
    // Cairo's y grows downwards while the art's y grows upwards, hence the minus. With the anchor
    // at (2, 1), the cairo point (50, -70) becomes (2.5, 1.7), above the baseline as it should be.
    auto P = [&](const cairo_path_data_t& d) { return Point{at.x + d.point.x / kScale, at.y - d.point.y / kScale}; };
    // Cairo stores a path as a flat array in which each element is a header followed by its
    // points, and header.length counts the header too. A curve has length 4, so its points are
    // d[1] to d[3] and the next header is four entries on. Stepping by one would read points as
    // headers.
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* d = &path->data[i];
        Segment seg;
        switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO: seg.kind = Segment::Kind::Move; seg.p[0] = P(d[1]); break;
            case CAIRO_PATH_LINE_TO: seg.kind = Segment::Kind::Line; seg.p[0] = P(d[1]); break;
            case CAIRO_PATH_CURVE_TO:
                seg.kind = Segment::Kind::Cubic;
                seg.p[0] = P(d[1]);
                seg.p[1] = P(d[2]);
                seg.p[2] = P(d[3]);
                break;
            case CAIRO_PATH_CLOSE_PATH: seg.kind = Segment::Kind::Close; break;
        }
        o.push_back(seg);
    }
    // The three objects are released before the test for an empty outline, because Fail throws and
    // nothing else would free them.
    cairo_path_destroy(path);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (o.empty()) Fail(where, "the text draws nothing (no glyphs for it in DejaVu Sans?)");
    return o;
}

// The outline of a shape (or of a clip): exactly one geometry member.
Outline ParseGeometry(const Json& j, const std::string& where, bool* evenOdd) {
    static const char* kinds[] = {"path", "circle", "ellipse", "rect", "polygon", "ring", "text"};
    int found = 0;
    for (auto* k : kinds) found += j.contains(k) ? 1 : 0;
    if (found != 1)
        Fail(where, "a shape has exactly one of \"path\", \"circle\", \"ellipse\", \"rect\", "
                    "\"polygon\", \"ring\", \"text\"");
    if (j.contains("text")) return ParseText(j["text"], where);
    if (j.contains("path")) {
        try {
            // ParsePath knows nothing of the place in the sources, so its ArtError is caught and
            // thrown again with `where` in front.
            return ParsePath(String(j["path"], where, "\"path\""));
        } catch (const ArtError& e) {
            Fail(where, e.what());
        }
    }
    if (j.contains("circle")) {
        auto v = Numbers(j["circle"], 3, where, "\"circle\" ([cx, cy, r])");
        if (v[2] <= 0) Fail(where, "a circle needs a positive radius");
        return CircleOutline(v[0], v[1], v[2]);
    }
    if (j.contains("ellipse")) {
        auto v = Numbers(j["ellipse"], 4, where, "\"ellipse\" ([cx, cy, rx, ry])");
        if (v[2] <= 0 || v[3] <= 0) Fail(where, "an ellipse needs positive radii");
        return EllipseOutline(v[0], v[1], v[2], v[3]);
    }
    if (j.contains("rect")) {
        auto v = Numbers(j["rect"], 4, where, "\"rect\" ([x, y, w, h])");
        if (v[2] <= 0 || v[3] <= 0) Fail(where, "a rect needs a positive width and height");
        // "radius" is read for a rect only and defaults to 0. Its sign and its size relative to
        // the rect are not checked at this point; it goes to RectOutline as given.
        double r = j.contains("radius") ? Number(j["radius"], where, "\"radius\"") : 0;
        return RectOutline(v[0], v[1], v[2], v[3], r);
    }
    if (j.contains("ring")) {
        auto v = Numbers(j["ring"], 4, where, "\"ring\" ([cx, cy, outer r, inner r])");
        if (v[2] <= 0 || v[3] <= 0 || v[3] >= v[2])
            Fail(where, "a ring needs 0 < inner radius < outer radius");
        // A ring is two circles in a single outline. The even-odd rule counts crossings: a point
        // between the circles is inside one of them and gets filled, a point within the inner
        // circle is inside two and stays open, whichever way the circles are drawn.
        Outline o = CircleOutline(v[0], v[1], v[2]);
        Outline in = CircleOutline(v[0], v[1], v[3]);
        o.insert(o.end(), in.begin(), in.end());
        if (evenOdd) *evenOdd = true;
        return o;
    }
    const Json& poly = j["polygon"];
    if (!poly.is_array() || poly.size() < 3) Fail(where, "\"polygon\" is a list of at least three [x, y] points");
    std::vector<Point> pts;
    for (auto& p : poly) pts.push_back(PointOf(p, where, "a polygon point"));
    return PolygonOutline(pts);
}

StrokeStyle ParseStroke(const Json& j, const ShapeDefaults& d, const std::string& where) {
    if (j.is_boolean()) {
        // The boolean form switches the inherited outline on or off and keeps its colour and
        // width. This is how one shape regains a stroke in a source whose "outline" is false.
        StrokeStyle s = d.outline;
        s.on = j.get<bool>();
        if (s.on && s.width <= 0) Fail(where, "\"stroke\": true, but there is no outline width");
        return s;
    }
    if (!j.is_object()) Fail(where, "\"stroke\" is true, false or {\"color\", \"width\"}");
    CheckKeys(j, {"color", "width"}, where + ": stroke");
    // The object form starts from the inherited outline, so either member may be left out: with
    // the default width of 0.07, a stroke that gives just a colour is still 0.07 wide. Writing the
    // object also turns the stroke on, even where the source's outline is off.
    StrokeStyle s = d.outline;
    s.on = true;
    if (j.contains("color")) s.color = ParseColor(j["color"], d.palette, where);
    if (j.contains("width")) s.width = Number(j["width"], where, "the stroke width");
    if (s.width <= 0) Fail(where, "a stroke needs a positive width");
    return s;
}

// Takes the defaults by value and returns the changed copy. d.palette has to be set beforehand, or
// a "$name" colour in the outline cannot be resolved. The object form changes colour and width but
// leaves the `on` flag as it came in, unlike the object form of "stroke".
ShapeDefaults ReadOutline(const Json& doc, ShapeDefaults d, const std::string& where) {
    if (!doc.contains("outline")) return d;
    const Json& o = doc["outline"];
    if (o.is_boolean()) {
        d.outline.on = o.get<bool>();
        return d;
    }
    if (!o.is_object()) Fail(where, "\"outline\" is false or {\"color\", \"width\"}");
    CheckKeys(o, {"color", "width"}, where + ": outline");
    if (o.contains("color")) d.outline.color = ParseColor(o["color"], d.palette, where + ": outline");
    if (o.contains("width")) d.outline.width = Number(o["width"], where, "the outline width");
    if (d.outline.width <= 0) Fail(where, "the outline width must be positive");
    return d;
}

Palette ReadPalette(const Json& doc, const std::string& where) {
    Palette p;
    if (!doc.contains("palette")) return p;
    if (!doc["palette"].is_object()) Fail(where, "\"palette\" maps names to colours");
    for (auto it = doc["palette"].begin(); it != doc["palette"].end(); ++it)
        p[it.key()] = ParseColor(it.value(), nullptr, where + ": palette '" + it.key() + "'");
    return p;
}

void CheckName(const std::string& name, const std::string& where) {
    if (name.empty()) Fail(where, "a name is required");
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
            Fail(where, "name '" + name + "' may hold only letters, digits, '-' and '_'");
}

// A copy moved by whole pixels draws exactly like its original, so interchangeable parts made
// with "like" have the very same outline.
std::vector<Shape> Moved(std::vector<Shape> shapes, Point by, const std::string& where) {
    by = {std::round(by.x * 100) / 100, std::round(by.y * 100) / 100};
    for (auto& s : shapes) {
        // The translation is composed onto the transform each shape already has, so its scaling
        // and rotation are kept. The shapes came in by value, which leaves the part they were
        // copied from untouched. The new `where` names the copy and keeps the original's place in
        // brackets.
        s.transform = Affine::Translate(by.x, by.y).After(s.transform);
        s.where = where + " (" + s.where + ")";
    }
    return shapes;
}

}  // namespace

Color ParseColor(const Json& j, const Palette* palette, const std::string& where) {
    if (!j.is_string()) Fail(where, "a colour is a text such as \"#2B2140\"");
    std::string s = j.get<std::string>();
    // A reference is looked up without its "$". With a null palette it falls through to the same
    // failure as an unknown name.
    if (s.starts_with("$")) {
        if (palette) {
            auto it = palette->find(s.substr(1));
            if (it != palette->end()) return it->second;
        }
        Fail(where, "colour '" + s + "' is not in the palette");
    }
    // The permitted lengths of 7 and 9 leave an even number of digits after '#', which is what
    // keeps s[i + 1] within the text in the loop below.
    if (s.size() != 7 && s.size() != 9) Fail(where, "colour '" + s + "' is not #RRGGBB or #RRGGBBAA");
    if (s[0] != '#') Fail(where, "colour '" + s + "' does not begin with '#'");
    // Alpha starts at 1 and is overwritten only by the nine-character form, when k reaches 3. For
    // "#2B2140" the first pair gives 2 * 16 + 11 = 43, and 43 / 255 is about 0.169 for red.
    double c[4] = {0, 0, 0, 1};
    for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) Fail(where, "colour '" + s + "' has a character that is not hexadecimal");
        c[k] = (hi * 16 + lo) / 255.0;
    }
    return {c[0], c[1], c[2], c[3]};
}

std::vector<Shape> ParseShape(const Json& j, const ShapeDefaults& d, const std::string& where) {
    if (!j.is_object()) Fail(where, "a shape is an object");
    CheckKeys(j, {"path", "circle", "ellipse", "rect", "radius", "polygon", "ring", "text", "fill", "stroke",
                  "opacity", "evenOdd", "clip", "offset", "rotate", "scale", "about", "repeat"},
              where);
    Shape s;
    s.where = where;
    // This has to come before the "evenOdd" member is read: a ring sets the flag here, and an
    // explicit member below then has the last word.
    s.outline = ParseGeometry(j, where, &s.evenOdd);
    if (j.contains("fill")) s.fill = ParsePaint(j["fill"], d.palette, where);
    // A shape without a "stroke" member takes the source's outline as it is. One without a fill is
    // therefore valid as long as that outline is on; the check below rejects only shapes with
    // neither.
    s.stroke = d.outline;
    if (j.contains("stroke")) s.stroke = ParseStroke(j["stroke"], d, where);
    if (s.fill.kind == Paint::Kind::None && !s.stroke.on) Fail(where, "the shape has no fill and no stroke: it draws nothing");
    if (j.contains("opacity")) {
        s.opacity = Number(j["opacity"], where, "\"opacity\"");
        if (s.opacity <= 0 || s.opacity > 1) Fail(where, "\"opacity\" lies in (0, 1]");
    }
    if (j.contains("evenOdd")) {
        if (!j["evenOdd"].is_boolean()) Fail(where, "\"evenOdd\" is true or false");
        s.evenOdd = j["evenOdd"].get<bool>();
    }
    if (j.contains("clip")) {
        const Json& c = j["clip"];
        if (!c.is_object()) Fail(where, "\"clip\" is a shape outline such as {\"rect\": [...]}");
        // The clip's list of keys leaves out "text", so lettering is rejected here although
        // ParseGeometry could read it. Fill, stroke and transform members are refused as well: a
        // clip is an outline and nothing more.
        CheckKeys(c, {"path", "circle", "ellipse", "rect", "radius", "polygon", "ring"}, where + ": clip");
        s.clip = ParseGeometry(c, where + ": clip", &s.clipEvenOdd);
    }
    // Shared centre of "scale" and "rotate", the origin by default; "offset" does not use it. The
    // transform is built in the fixed order scale, rotate, offset, whatever the order of the
    // members in the JSON. That order matters, since a rotation after the offset would swing the
    // moved shape round the centre.
    Point about = j.contains("about") ? PointOf(j["about"], where, "\"about\"") : Point{};
    if (j.contains("scale")) {
        Point k = PointOf(j["scale"], where, "\"scale\"");
        if (k.x == 0 || k.y == 0) Fail(where, "\"scale\" may not be 0");
        s.transform = Affine::Scale(k.x, k.y, about).After(s.transform);
    }
    if (j.contains("rotate"))
        s.transform = Affine::Rotate(Number(j["rotate"], where, "\"rotate\""), about).After(s.transform);
    if (j.contains("offset")) {
        Point o = PointOf(j["offset"], where, "\"offset\"");
        s.transform = Affine::Translate(o.x, o.y).After(s.transform);
    }
    std::vector<Shape> out{s};
    if (j.contains("repeat")) {
        const Json& r = j["repeat"];
        if (!r.is_object()) Fail(where, "\"repeat\" is {\"count\": n, \"offset\": [dx, dy]}");
        CheckKeys(r, {"count", "offset"}, where + ": repeat");
        if (!r.contains("count") || !r["count"].is_number_integer() || r["count"].get<int>() < 1 ||
            r["count"].get<int>() > 100)
            Fail(where, "\"repeat\" needs a \"count\" from 1 to 100");
        if (!r.contains("offset")) Fail(where, "\"repeat\" needs an \"offset\"");
        Point step = PointOf(r["offset"], where, "the repeat offset");
        int n = r["count"].get<int>();
        // "count" includes the original, so the copies start at k = 1: a count of 3 with offset
        // [1, 0] gives shapes at 0, 1 and 2. Each copy is computed from s rather than from the
        // previous copy, so rounding does not build up along the row. A count of 1 adds nothing.
        for (int k = 1; k < n; ++k) {
            Shape c = s;
            c.transform = Affine::Translate(step.x * k, step.y * k).After(s.transform);
            out.push_back(std::move(c));
        }
    }
    return out;
}

std::vector<Shape> ParseShapes(const Json& j, const ShapeDefaults& d, const std::string& where) {
    if (!j.is_array()) Fail(where, "\"shapes\" is a list of shapes");
    std::vector<Shape> out;
    for (size_t i = 0; i < j.size(); ++i) {
        // Places are numbered from 1 by position in the JSON. Because repeats are flattened into
        // `out`, these numbers need not match the result's indices: a shape repeated three times
        // followed by a plain one gives four entries. An empty list is accepted here; callers that
        // need a shape test for it themselves.
        auto v = ParseShape(j[i], d, where + " shape " + std::to_string(i + 1));
        out.insert(out.end(), v.begin(), v.end());
    }
    return out;
}

ItemSource ParseItem(const Json& doc, const std::string& file, const std::string& pack,
                     const std::string& key) {
    ItemSource item;
    item.file = file;
    item.pack = pack;
    item.key = key;
    if (!doc.is_object()) Fail(file, "an item source is a JSON object");
    CheckKeys(doc, {"title", "outline", "palette", "parts", "decor", "zones", "finish", "iconBackground", "finishSound"},
              file);
    if (doc.contains("title")) item.title = String(doc["title"], file, "\"title\"");
    if (doc.contains("finishSound")) item.finishSound = String(doc["finishSound"], file, "\"finishSound\"");
    // The order of these three steps is fixed: the outline may use palette colours, and the shapes
    // further down use both. The pointer aims into the local item, so it is good only while this
    // function runs.
    item.palette = ReadPalette(doc, file);
    item.defaults.palette = &item.palette;
    item.defaults = ReadOutline(doc, item.defaults, file);

    // Points at shape lists that live inside item.parts and item.decor, for use by "like". `names`
    // is kept apart because it also holds decor pieces without shapes, which cannot be copied but
    // still occupy their name.
    std::map<std::string, const std::vector<Shape>*> shapesByName;
    std::set<std::string> names;
    if (!doc.contains("parts") || !doc["parts"].is_array() || doc["parts"].empty())
        Fail(file, "an item needs \"parts\": a list of at least one part");
    // Reserving is needed for correctness, not only for speed: shapesByName keeps addresses of
    // elements, and a reallocation during push_back would leave them dangling. Code that adds more
    // entries than reserved here would break "like". If "decor" is no list, 0 is reserved and the
    // error comes later.
    item.parts.reserve(doc["parts"].size());
    item.decor.reserve(doc.contains("decor") && doc["decor"].is_array() ? doc["decor"].size() : 0);
    for (size_t i = 0; i < doc["parts"].size(); ++i) {
        const Json& pj = doc["parts"][i];
        std::string where = file + ": part " + std::to_string(i + 1);
        if (!pj.is_object()) Fail(where, "a part is an object");
        CheckKeys(pj, {"name", "id", "shapes", "like", "offset"}, where);
        PartSource p;
        p.name = pj.contains("name") ? String(pj["name"], where, "\"name\"") : "";
        CheckName(p.name, where);
        where = file + ": part '" + p.name + "'";
        if (!names.insert(p.name).second) Fail(where, "another part or decor has this name");
        if (!pj.contains("id") || !pj["id"].is_number_integer()) Fail(where, "\"id\" must be a whole number");
        p.id = pj["id"].get<int>();
        if (pj.contains("like")) {
            std::string like = String(pj["like"], where, "\"like\"");
            // Only parts already read are in the map, so a part cannot copy itself or a later one,
            // and cycles cannot arise. Copying a copy works, and the offsets add up: 0.2 followed
            // by 0.3 places the shapes 0.5 from the first.
            auto it = shapesByName.find(like);
            if (it == shapesByName.end()) Fail(where, "\"like\": no earlier part is named '" + like + "'");
            if (pj.contains("shapes")) Fail(where, "a part has either \"shapes\" or \"like\"");
            Point off = pj.contains("offset") ? PointOf(pj["offset"], where, "\"offset\"") : Point{};
            p.shapes = Moved(*it->second, off, "like '" + like + "'");
        } else {
            if (pj.contains("offset")) Fail(where, "\"offset\" goes with \"like\"");
            if (!pj.contains("shapes")) Fail(where, "a part needs \"shapes\"");
            p.shapes = ParseShapes(pj["shapes"], item.defaults, where);
            if (p.shapes.empty()) Fail(where, "a part needs at least one shape");
        }
        item.parts.push_back(std::move(p));
        // Registered only after the move into the vector, since the address of the local p.shapes
        // would be gone at the end of the loop pass.
        shapesByName[item.parts.back().name] = &item.parts.back().shapes;
    }

    if (doc.contains("decor")) {
        const Json& dl = doc["decor"];
        if (!dl.is_array()) Fail(file, "\"decor\" is a list");
        for (size_t i = 0; i < dl.size(); ++i) {
            const Json& dj = dl[i];
            std::string where = file + ": decor " + std::to_string(i + 1);
            if (!dj.is_object()) Fail(where, "a decor piece is an object");
            CheckKeys(dj, {"name", "layer", "order", "shapes", "like", "offset", "sprite", "position",
                           "active", "icon", "tile", "drawWidth", "parent", "components"},
                      where);
            DecorSource d;
            d.name = dj.contains("name") ? String(dj["name"], where, "\"name\"") : "";
            CheckName(d.name, where);
            where = file + ": decor '" + d.name + "'";
            if (!names.insert(d.name).second) Fail(where, "another part or decor has this name");
            if (dj.contains("layer")) d.layer = String(dj["layer"], where, "\"layer\"");
            if (dj.contains("order")) {
                if (!dj["order"].is_number_integer()) Fail(where, "\"order\" must be a whole number");
                d.order = dj["order"].get<int>();
            }
            // Counts how many kinds of picture are given. One is the normal case; none is
            // permitted for an object that merely stands somewhere, which is why a "position" is
            // then required.
            int sources = (dj.contains("shapes") ? 1 : 0) + (dj.contains("like") ? 1 : 0) +
                          (dj.contains("sprite") ? 1 : 0);
            if (sources > 1) Fail(where, "a decor piece has at most one of \"shapes\", \"like\", \"sprite\"");
            if (dj.contains("shapes")) {
                d.shapes = ParseShapes(dj["shapes"], item.defaults, where);
                if (d.shapes.empty()) Fail(where, "\"shapes\" is empty");
            }
            if (dj.contains("like")) {
                std::string like = String(dj["like"], where, "\"like\"");
                auto it = shapesByName.find(like);
                if (it == shapesByName.end()) Fail(where, "\"like\": no part or earlier decor is named '" + like + "'");
                Point off = dj.contains("offset") ? PointOf(dj["offset"], where, "\"offset\"") : Point{};
                d.shapes = Moved(*it->second, off, "like '" + like + "'");
            } else if (dj.contains("offset")) {
                Fail(where, "\"offset\" goes with \"like\"");
            }
            if (dj.contains("sprite")) d.sprite = String(dj["sprite"], where, "\"sprite\"");
            if (dj.contains("position")) d.position = PointOf(dj["position"], where, "\"position\"");
            if (sources == 0 && !d.position)
                Fail(where, "a decor piece without a picture needs a \"position\"");
            if (!d.sprite.empty() && !d.position) Fail(where, "a decor piece with a \"sprite\" needs a \"position\"");
            if (dj.contains("active")) {
                if (!dj["active"].is_boolean()) Fail(where, "\"active\" is true or false");
                d.active = dj["active"].get<bool>();
            }
            if (dj.contains("icon")) {
                if (!dj["icon"].is_boolean()) Fail(where, "\"icon\" is true or false");
                d.icon = dj["icon"].get<bool>();
            }
            // The pair arrives as a Point, so t.x is the start and t.y the end of the period along
            // x, not a height. The test for shapes relies on "shapes" and "like" having been
            // handled above; a sprite does not count.
            if (dj.contains("tile")) {
                Point t = PointOf(dj["tile"], where, "\"tile\" ([x from, x to])");
                if (t.y <= t.x) Fail(where, "\"tile\" needs x from < x to");
                if (d.shapes.empty()) Fail(where, "\"tile\" needs shapes to repeat");
                d.tile = std::pair{t.x, t.y};
            }
            if (dj.contains("drawWidth")) {
                d.drawWidth = Number(dj["drawWidth"], where, "\"drawWidth\"");
                if (*d.drawWidth <= 0) Fail(where, "\"drawWidth\" must be positive");
            }
            if (dj.contains("parent")) {
                d.parent = String(dj["parent"], where, "\"parent\"");
                // Only the leading "@" is checked. Whether an object of that name exists is not
                // decided here.
                if (!d.parent.starts_with("@")) Fail(where, "\"parent\" names an object as \"@name\"");
            }
            if (dj.contains("components")) {
                if (!dj["components"].is_array()) Fail(where, "\"components\" is a list");
                // Components are passed on verbatim, so only the presence of a text "type" is
                // verified; their other members are not looked at.
                for (auto& c : dj["components"])
                    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                        Fail(where, "every component has a \"type\"");
                d.components = dj["components"];
            }
            item.decor.push_back(std::move(d));
            // Decor with shapes joins the same map as the parts, so later decor may copy either. A
            // sprite or a bare object is left out, and a "like" that names it fails as unknown.
            if (!item.decor.back().shapes.empty())
                shapesByName[item.decor.back().name] = &item.decor.back().shapes;
        }
    }

    if (doc.contains("zones")) {
        const Json& z = doc["zones"];
        if (z.is_string()) {
            if (z.get<std::string>() != "auto") Fail(file, "\"zones\" is \"auto\" or a list");
        } else if (z.is_array()) {
            // Giving a list turns the automatic zones off even if the list is empty, which yields
            // an item with no zones. Leaving "zones" out and writing "auto" come to the same
            // thing, because autoZones starts as true.
            item.autoZones = false;
            for (size_t i = 0; i < z.size(); ++i) {
                std::string where = file + ": zone " + std::to_string(i + 1);
                const Json& zj = z[i];
                if (!zj.is_object()) Fail(where, "a zone is an object");
                CheckKeys(zj, {"position", "direction", "size", "marginTopRight", "marginBottomLeft"}, where);
                ZoneSource zs;
                if (!zj.contains("position") || !zj.contains("size")) Fail(where, "a zone needs \"position\" and \"size\"");
                zs.position = PointOf(zj["position"], where, "\"position\"");
                zs.size = PointOf(zj["size"], where, "\"size\"");
                if (zj.contains("direction")) zs.direction = PointOf(zj["direction"], where, "\"direction\"");
                if (zj.contains("marginTopRight")) zs.marginTopRight = PointOf(zj["marginTopRight"], where, "\"marginTopRight\"");
                if (zj.contains("marginBottomLeft")) zs.marginBottomLeft = PointOf(zj["marginBottomLeft"], where, "\"marginBottomLeft\"");
                if (zs.size.x < 0 || zs.size.y < 0) Fail(where, "a zone's size is 0 (to the screen edge) or positive");
                item.zones.push_back(zs);
            }
        } else {
            Fail(file, "\"zones\" is \"auto\" or a list");
        }
    }

    if (doc.contains("iconBackground"))
        item.iconBackground = ParseShapes(doc["iconBackground"], item.defaults, file + ": iconBackground");

    if (doc.contains("finish")) {
        if (!doc["finish"].is_object()) Fail(file, "\"finish\" is an object");
        CheckKeys(doc["finish"], {"components", "animators"}, file + ": finish");
        item.finish = doc["finish"];
    }
    // Colours are resolved by now; the palette's address does not survive the return.
    item.defaults.palette = nullptr;
    return item;
}

std::vector<PictureSource> ParsePictures(const Json& doc, const std::string& file) {
    if (!doc.is_object()) Fail(file, "a picture source is a JSON object");
    std::vector<Json> entries;
    if (doc.contains("pictures")) {
        if (!doc["pictures"].is_array() || doc["pictures"].empty()) Fail(file, "\"pictures\" is a list of pictures");
        for (auto& e : doc["pictures"]) {
            if (!e.is_object()) Fail(file, "every entry of \"pictures\" is an object");
            // The merge is shallow: an entry's member replaces the file's member whole, so an
            // entry with its own "palette" sees none of the shared colours. With a file size of
            // [1, 1], an entry without "size" is 1 by 1 and one with [2, 1] is 2 by 1. An entry
            // can replace an inherited member but not remove it, so a shared "output" clashes with
            // an entry's "atlas".
            Json merged = doc;
            // Without this the list itself would be copied into each entry and refused as an
            // unknown member by CheckKeys below.
            merged.erase("pictures");
            for (auto it = e.begin(); it != e.end(); ++it) merged[it.key()] = it.value();
            entries.push_back(std::move(merged));
        }
    } else {
        entries.push_back(doc);
    }
    std::vector<PictureSource> out;
    for (auto& j : entries) {
        PictureSource p;
        p.file = file;
        std::string where = file;
        CheckKeys(j, {"output", "atlas", "name", "size", "pivot", "shapes", "border", "tile", "outline", "palette"}, where);
        if (j.contains("atlas")) {
            p.atlas = String(j["atlas"], where, "\"atlas\"");
            if (!j.contains("name")) Fail(where, "a picture in an atlas needs a \"name\"");
            p.name = String(j["name"], where, "\"name\"");
            where += ": " + p.atlas + " '" + p.name + "'";
            if (j.contains("output")) Fail(where, "a picture goes to an \"atlas\" or an \"output\", not both");
        } else {
            if (!j.contains("output")) Fail(where, "a picture needs an \"output\" store path");
            p.output = String(j["output"], where, "\"output\"");
            where += ": " + p.output;
        }
        // One of the two is empty at this point and passes without effect. The search for ".." is
        // by text, so a file name such as "a..b" is refused too.
        for (const std::string& path : {p.output, p.atlas})
            if (path.find("..") != std::string::npos || path.starts_with("/") || path.find('\\') != std::string::npos)
                Fail(where, "store path '" + path + "' must stay inside the store");
        if (!j.contains("size")) Fail(where, "a picture needs a \"size\" [w, h] in world units");
        Point sz = PointOf(j["size"], where, "\"size\"");
        if (sz.x <= 0 || sz.y <= 0 || sz.x > 40 || sz.y > 40) Fail(where, "\"size\" lies between 0 and 40 units");
        p.width = sz.x;
        p.height = sz.y;
        if (j.contains("pivot")) p.pivot = PointOf(j["pivot"], where, "\"pivot\"");
        // The palette is local to one pass of the loop, and so is d, which points at it. That is
        // enough because the shapes store resolved colours and PictureSource keeps neither of
        // them.
        Palette palette = ReadPalette(j, where);
        ShapeDefaults d;
        d.palette = &palette;
        d = ReadOutline(j, d, where);
        if (!j.contains("shapes")) Fail(where, "a picture needs \"shapes\"");
        p.shapes = ParseShapes(j["shapes"], d, where);
        if (j.contains("border")) {
            auto b = Numbers(j["border"], 4, where, "\"border\" ([left, bottom, right, top] pixels)");
            for (double v : b)
                if (v < 0) Fail(where, "a border is not negative");
            p.border = std::array<double, 4>{b[0], b[1], b[2], b[3]};
        }
        if (j.contains("tile")) {
            if (!j["tile"].is_boolean()) Fail(where, "\"tile\" is true or false");
            p.tile = j["tile"].get<bool>();
        }
        out.push_back(std::move(p));
    }
    return out;
}

TemplateSource ParseTemplateSource(const Json& doc, const std::string& file) {
    if (!doc.is_object()) Fail(file, "a template source is a JSON object");
    CheckKeys(doc, {"output", "template"}, file);
    TemplateSource t;
    t.file = file;
    if (!doc.contains("output")) Fail(file, "a template source needs an \"output\" store path");
    t.output = String(doc["output"], file, "\"output\"");
    if (t.output.find("..") != std::string::npos || t.output.starts_with("/"))
        Fail(file, "store path '" + t.output + "' must stay inside the store");
    if (!doc.contains("template") || !doc["template"].is_object()) Fail(file, "\"template\" is the template object");
    // The template is stored as it stands. Only its frame is checked below, the "$type" and an
    // object as "root"; what lies inside the root is left to whoever uses it.
    t.tpl = doc["template"];
    if (t.tpl.value("$type", "") != "Template" || !t.tpl.contains("root") || !t.tpl["root"].is_object())
        Fail(file, "\"template\" is {\"$type\": \"Template\", \"root\": {...}}");
    return t;
}

Json ReadJsonFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ArtError(path + ": cannot read the file");
    std::stringstream ss;
    ss << in.rdbuf();
    Json doc = Json::parse(ss.str(), nullptr, false, true);
    if (doc.is_discarded()) {
        // Parse again with exceptions for the position of the fault.
        try {
            // Must use the same text and the same comment setting as the first parse, so that it
            // stops at the same fault; only exceptions are now on, because their message carries
            // the position.
            Json again = Json::parse(ss.str(), nullptr, true, true);
            (void)again;
        } catch (const Json::parse_error& e) {
            throw ArtError(path + ": not valid JSON (" + e.what() + ")");
        }
        throw ArtError(path + ": not valid JSON");
    }
    return doc;
}

}  // namespace art
