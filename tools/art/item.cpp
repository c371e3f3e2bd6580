/*
 * Builds an item from its source: sprites for the atlas, a template tree written as JSON, animator
 * controllers, and a menu icon. Shapes are drawn on a pixel grid anchored at the world origin, so
 * each picture keeps whole-pixel world coordinates that later steps use for positions, pivots and
 * the icon's framing. BuildItem runs the steps, and their order matters: parts are drawn first,
 * names are registered as objects get their paths, and "@name" references are resolved against
 * them. The object tree stays editable until the end, because decor, components and animators are
 * hung into it by path. Bad input stops the build with an ArtError naming the place, while small
 * parts only add a warning.
 */
#include "tools/art/item.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>

#include "engine/art/item_template.h"
#include "engine/art/zones.h"

namespace art {

namespace {

// How far the simplified tap outline may stray from the drawn edge. It is much coarser than the
// silhouette's tolerance below, since that one is seen and this one is only touched.
constexpr double kColliderTolerance = 1.5;  // pixels
constexpr double kSilhouetteTolerance = 0.3;
// World units, measured without the sprite's padding. A part must reach the first on its shorter
// side and the second on its longer one, or BuildItem warns.
constexpr double kMinPartSide = 0.75, kMinPartLong = 0.95;  // small fingers
// Pixels kept free on each side of the icon, so the picture is fitted into kIconSize less twice
// this.
constexpr int kIconMargin = 18;

// Listed from back to front: the icon sorts by these indices. BuildItem writes index 1,
// "FinishItem", as a plain number for the parts, and LayerIndex counts to 4, so a change here has
// to be carried into both.
const char* const kLayers[] = {"Default", "FinishItem", "DragItem", "Effects"};

// Gives -1 for an unknown name, which BuildItem turns into an error before the index is used for
// sorting.
int LayerIndex(const std::string& name) {
    for (int i = 0; i < 4; ++i)
        if (name == kLayers[i]) return i;
    return -1;
}

// Being noreturn, it lets callers go on as if the check had passed, without a return or a dummy
// value after the call.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw ArtError(where + ": " + what);
}

Json Vec3(Point p) { return Json::array({Round(p.x), Round(p.y), 0}); }
Json Vec2(Point p) { return Json::array({Round(p.x), Round(p.y)}); }

// A strip that repeats every (x1 - x0): drawn with its neighbours on both sides, cut to one
// period, with copies of the far edges in the columns beside it.
AtlasSprite RenderStrip(const std::vector<Shape>& shapes, double x0, double x1,
                        const std::string& what, Box& world) {
    // The period must be a whole number of pixels, or the repeats would drift against the pixel
    // grid and show seams. From 0 to 0.64 gives 64 pixels; from 0 to 0.645 is refused. The left
    // end must lie on the grid too, so that the first column starts exactly at a pixel edge.
    double period = x1 - x0;
    double px = period * kPixelsPerUnit;
    long pw = std::lround(px);
    if (std::abs(px - pw) > 1e-6 || std::abs(x0 * kPixelsPerUnit - std::round(x0 * kPixelsPerUnit)) > 1e-6)
        Fail(what, "a strip's \"tile\" ends lie on whole pixels (multiples of 0.01)");
    // The height is rounded outwards and given 3 spare pixels on each side, so softened edges are
    // not cut before the ink is measured.
    Box b = ShapesBounds(shapes);
    int gyBot = static_cast<int>(std::floor(b.y0 * kPixelsPerUnit)) - 3;
    int gyTop = static_cast<int>(std::ceil(b.y1 * kPixelsPerUnit)) + 3;
    int gx0 = static_cast<int>(std::lround(x0 * kPixelsPerUnit));
    // One period plus kSpritePad columns on each side. The view starts that many pixels left of
    // x0, so the extra columns show the neighbouring repeats.
    Image img(static_cast<int>(pw) + 2 * kSpritePad, gyTop - gyBot);
    View v{(gx0 - kSpritePad) / kPixelsPerUnit, gyTop / kPixelsPerUnit, kPixelsPerUnit};
    double right = v.left + img.width / kPixelsPerUnit;
    std::vector<Shape> wrapped;
    // Two neighbours on each side let a shape that reaches past its own period come back in at the
    // other end. The shift is applied after the shape's own transform, so a rotated or scaled
    // shape still moves by exactly one period along x.
    for (int k = -2; k <= 2; ++k)
        for (auto s : shapes) {
            s.transform = Affine::Translate(k * period, 0).After(s.transform);
            Box sb = ShapeBounds(s);
            // Copies that cannot touch the image are dropped. The rest keep the source order
            // within a repeat, and a repeat further right is drawn over the one to its left.
            if (sb.x1 < v.left || sb.x0 > right) continue;
            wrapped.push_back(std::move(s));
        }
    DrawShapes(img, v, wrapped);
    auto ink = img.InkBounds();
    if (!ink) Fail(what, "the strip draws nothing");
    // Only rows are trimmed. Cutting columns would break the period, however empty they are. The
    // clamps keep the padding inside the image when the ink comes close to its edge.
    int top = std::max(0, (*ink)[1] - kSpritePad), bottom = std::min(img.height, (*ink)[3] + kSpritePad);
    AtlasSprite s;
    s.img = img.Crop(0, top, img.width, bottom - top);
    // Tells the sprite's user how many columns at each side are only neighbour copies. The world
    // box leaves them out and spans exactly x0 to x1, but it does include the padded rows, so
    // pivots worked out from it are fractions of one period across.
    s.marginX = kSpritePad;
    int cropTop = gyTop - top;
    world = {x0, (cropTop - s.img.height) / kPixelsPerUnit, x1, cropTop / kPixelsPerUnit};
    return s;
}

// The template as a tree before it becomes JSON, so that decor can hang anywhere in it.
struct Node {
    // Names joined by '/' form the paths that FindNode follows. The root's own name is not part of
    // a path.
    std::string name;
    bool active = true;
    // Offset from the parent. ToJson writes rotation 0 and scale 1 for every node, so a world
    // position is just the sum of the offsets on the way down.
    Point local;
    Json components = Json::array();
    std::vector<Node> children;
    Json ToJson() const {
        Json j = Json::object();
        j["name"] = name;
        j["tag"] = "Untagged";
        j["active"] = active;
        j["transform"] = {{"position", Vec3(local)}, {"rotation", 0}, {"scale", Json::array({1, 1, 1})}};
        j["components"] = components;
        Json kids = Json::array();
        for (auto& c : children) kids.push_back(c.ToJson());
        j["children"] = std::move(kids);
        return j;
    }
};

// An empty path means the node itself, and a missing step gives null. The pointer leads into a
// children vector, so it must not be kept while nodes are being added beside it: growth of the
// vector may move them.
Node* FindNode(Node& n, const std::string& path) {
    if (path.empty()) return &n;
    size_t slash = path.find('/');
    // Without a slash, the position is npos and the whole path becomes the head, so the recursion
    // ends at this child.
    std::string head = path.substr(0, slash);
    for (auto& c : n.children)
        if (c.name == head) return slash == std::string::npos ? &c : FindNode(c, path.substr(slash + 1));
    return nullptr;
}

// Objects an item's finish section may name: "@name" or "@name:Type".
struct Names {
    std::map<std::string, std::string> path;  // name -> object path in the template
    // Needed for decor hung under another object, whose position is given in the world but stored
    // relative to its parent.
    std::map<std::string, Point> world;       // name -> world position of the object

    // Drops the first character unread, so the caller must pass a non-empty text that starts with
    // '@'. If "wheel" is the first part, "@wheel:ItemPart" becomes "Parts/part0:ItemPart". A bare
    // "@" gives the empty path, which is the root, and "@:Animator" gives ":Animator".
    std::string Resolve(const std::string& ref, const std::string& where) const {
        std::string body = ref.substr(1);
        std::string type;
        size_t colon = body.find(':');
        if (colon != std::string::npos) {
            type = body.substr(colon + 1);
            body.resize(colon);
            if (type.empty()) Fail(where, "reference '" + ref + "' has an empty type after ':'");
        }
        std::string p;
        if (!body.empty()) {
            auto it = path.find(body);
            if (it == path.end()) Fail(where, "reference '" + ref + "': no part, decor or object is named '" + body + "'");
            p = it->second;
        }
        return type.empty() ? p : p + ":" + type;
    }
    // The same lookup with the type cut off, for callers that need a tree path for FindNode. An
    // empty result is valid and means the root.
    std::string ObjectPath(const std::string& ref, const std::string& where) const {
        std::string r = Resolve(ref, where);
        size_t colon = r.find(':');
        return colon == std::string::npos ? r : r.substr(0, colon);
    }
};

// Walks the value and returns a changed copy. Only string values are resolved, never object keys.
// A doubled sign is the escape for a literal one: "@@home" comes out as "@home" and is not looked
// up.
Json ResolveRefs(const Json& v, const Names& names, const std::string& where) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s.starts_with("@@")) return s.substr(1);
        if (s.starts_with("@")) return names.Resolve(s, where);
        return v;
    }
    if (v.is_array()) {
        Json out = Json::array();
        for (auto& e : v) out.push_back(ResolveRefs(e, names, where));
        return out;
    }
    if (v.is_object()) {
        Json out = Json::object();
        for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = ResolveRefs(it.value(), names, where);
        return out;
    }
    return v;
}

// Refuses unknown members, so a misspelt key stops the build instead of silently leaving a default
// in force. A "comment" member is let through in every object checked here.
void CheckKeysOf(const Json& j, std::initializer_list<const char*> allowed, const std::string& where) {
    if (!j.is_object()) Fail(where, "must be an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "comment") continue;
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return it.key() == a; }))
            Fail(where, "unknown member '" + it.key() + "'");
    }
}

const std::set<std::string> kAnimatedProperties = {
    "position.x", "position.y", "position.z", "rotation", "scale.x", "scale.y", "scale.z",
    "color.r", "color.g", "color.b", "color.a", "alpha", "active"};

// Keys of a curve: written out, or a sampled sine that closes on itself at the clip's end.
Json CurveKeys(const Json& k, double length, const std::string& where) {
    Json out = Json::array();
    if (k.is_array()) {
        // Starts below any allowed time, so a first key at 0 passes. Equal times are accepted too,
        // which lets a curve jump at one moment. The small slack at the end forgives rounding in a
        // key placed at the clip's full length.
        double last = -1;
        for (auto& key : k) {
            if (!key.is_array() || key.size() != 2 || !key[0].is_number() || !key[1].is_number())
                Fail(where, "a key is [time, value]");
            double t = key[0].get<double>();
            if (t < last) Fail(where, "keys go in order of time");
            if (t < 0 || t > length + 1e-9) Fail(where, "a key's time lies within the clip's length");
            last = t;
            out.push_back(Json::array({Round(t), Round(key[1].get<double>())}));
        }
        if (out.empty()) Fail(where, "a curve needs keys");
        return out;
    }
    if (!k.is_object() || !k.contains("sine"))
        Fail(where, "\"keys\" is a list of [time, value] or {\"sine\": {...}}");
    const Json& s = k["sine"];
    CheckKeysOf(s, {"mid", "amp", "cycles", "phase", "steps"}, where + ": sine");
    // The phase counts in whole cycles, not radians or degrees: with a positive amplitude, 0.25
    // starts the curve at its peak.
    double mid = s.value("mid", 0.0), amp = s.value("amp", 1.0), phase = s.value("phase", 0.0);
    if (!s.contains("cycles") || !s["cycles"].is_number_integer() || s["cycles"].get<int>() < 1)
        Fail(where, "a sine needs a whole number of \"cycles\" in the clip, so that it loops smoothly");
    int cycles = s["cycles"].get<int>();
    int steps = s.value("steps", 12);
    if (steps < 4 || steps > 64) Fail(where, "a sine has 4 to 64 \"steps\" a cycle");
    // The loop writes n + 1 keys, so the last lands on the clip's end. As the cycles are whole, it
    // repeats the first value. With length 2, one cycle, 4 steps, mid 0, amp 1 and phase 0, the
    // keys are 0:0, 0.5:1, 1:0, 1.5:-1, 2:0.
    int n = cycles * steps;
    for (int i = 0; i <= n; ++i) {
        double t = length * i / n;
        double v = mid + amp * std::sin(2 * std::numbers::pi * (double(i) / steps + phase));
        out.push_back(Json::array({Round(t), Round(v)}));
    }
    return out;
}

// Checks one animator description and rewrites it as a controller, with curve paths made relative
// to animatorPath, which is empty for the root. "on" and "enabled" are accepted here but not
// copied, because the caller uses them for the Animator component.
Json BuildController(const Json& a, const std::string& animatorPath, const Names& names,
                     const std::string& where) {
    CheckKeysOf(a, {"on", "enabled", "defaultState", "states", "transitions"}, where);
    Json c = Json::object();
    c["$type"] = "AnimatorController";
    if (!a.contains("states") || !a["states"].is_array() || a["states"].empty())
        Fail(where, "an animator needs \"states\"");
    std::set<std::string> stateNames;
    Json states = Json::array();
    for (auto& st : a["states"]) {
        CheckKeysOf(st, {"name", "clip", "clipData", "speed", "loop"}, where + ": state");
        if (!st.contains("name") || !st["name"].is_string()) Fail(where, "a state needs a \"name\"");
        std::string sw = where + ": state '" + st["name"].get<std::string>() + "'";
        stateNames.insert(st["name"].get<std::string>());
        Json out = Json::object();
        out["name"] = st["name"];
        if (st.contains("clip")) out["clip"] = st["clip"];
        // A state may name a finished clip, carry its own clip data, or have both. The check after
        // this block only refuses a state with neither.
        if (st.contains("clipData")) {
            const Json& clip = st["clipData"];
            CheckKeysOf(clip, {"length", "curves", "events"}, sw + ": clipData");
            double length = clip.value("length", 1.0);
            if (length <= 0) Fail(sw, "a clip's length is positive");
            Json curves = Json::array();
            for (auto& cv : clip.value("curves", Json::array())) {
                CheckKeysOf(cv, {"path", "property", "keys"}, sw + ": curve");
                std::string prop = cv.value("property", "");
                if (!kAnimatedProperties.count(prop)) Fail(sw, "a curve cannot animate '" + prop + "'");
                // Without a path the curve animates the root, which fails below for an animator on
                // any other object. A single path is wrapped into a list so that both forms share
                // the loop.
                Json paths = cv.contains("path") ? cv["path"] : Json("@");
                if (!paths.is_array()) paths = Json::array({paths});
                // Worked out once and copied to each path, so several objects can move in step. A
                // missing "keys" arrives as null, which CurveKeys refuses.
                Json keys = CurveKeys(cv.value("keys", Json()), length, sw + ": curve '" + prop + "'");
                for (auto& p : paths) {
                    if (!p.is_string() || !p.get<std::string>().starts_with("@"))
                        Fail(sw, "a curve's \"path\" names objects as \"@name\"");
                    std::string full = names.ObjectPath(p.get<std::string>(), sw);
                    // For an animator on "Decor/boat", the object "Decor/boat/mast" becomes "mast"
                    // and the boat itself becomes the empty path. The slash in the prefix test
                    // keeps "Decor/boathouse" from counting as something under the boat.
                    std::string rel;
                    if (animatorPath.empty())
                        rel = full;
                    else if (full == animatorPath)
                        rel = "";
                    else if (full.starts_with(animatorPath + "/"))
                        rel = full.substr(animatorPath.size() + 1);
                    else
                        Fail(sw, "curve path '" + p.get<std::string>() + "' is not under the animator's object");
                    curves.push_back({{"path", rel}, {"property", prop}, {"keys", keys}});
                }
            }
            Json clipOut = Json::object();
            clipOut["length"] = Round(length);
            clipOut["curves"] = std::move(curves);
            if (clip.contains("events")) clipOut["events"] = clip["events"];
            out["clipData"] = std::move(clipOut);
        }
        if (!st.contains("clip") && !st.contains("clipData")) Fail(sw, "a state needs a \"clip\" or \"clipData\"");
        out["speed"] = st.value("speed", 1.0);
        out["loop"] = st.value("loop", false);
        states.push_back(std::move(out));
    }
    // Falls back to the first state in the list, which exists because an empty list was refused
    // above.
    std::string def = a.value("defaultState", states[0]["name"].get<std::string>());
    if (!stateNames.count(def)) Fail(where, "\"defaultState\" '" + def + "' is not a state");
    c["defaultState"] = def;
    c["states"] = std::move(states);
    Json transitions = a.value("transitions", Json::array());
    for (auto& t : transitions) {
        CheckKeysOf(t, {"from", "to", "trigger", "exitTime"}, where + ": transition");
        if (!stateNames.count(t.value("to", ""))) Fail(where, "a transition goes to an unknown state");
    }
    c["transitions"] = std::move(transitions);
    return c;
}

// Searches at any depth for an "_animator" member that points at this object. It compares finished
// paths, so the references must have been through ResolveRefs first: "Decor/boat:Animator" matches
// "Decor/boat", and ":Animator" matches the root's empty path.
bool MentionsAnimator(const Json& v, const std::string& objectPath) {
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it.key() == "_animator" && it.value().is_string()) {
                std::string s = it.value().get<std::string>();
                size_t colon = s.find(':');
                if ((colon == std::string::npos ? s : s.substr(0, colon)) == objectPath) return true;
            }
            if (MentionsAnimator(it.value(), objectPath)) return true;
        }
    } else if (v.is_array()) {
        for (auto& e : v)
            if (MentionsAnimator(e, objectPath)) return true;
    }
    return false;
}

Json SpriteRendererJson(const std::string& sprite, const std::string& layer, int order) {
    return {{"type", "SpriteRenderer"}, {"sprite", sprite}, {"sortingLayerName", layer}, {"sortingOrder", order}};
}

}  // namespace

// Grid rows count upwards in the world but downwards in the image, so the bottom edge is gyTop
// less the image's height. At 100 pixels per unit, gx0 = -50 and a width of 100 span -0.5 to 0.5.
Box GridSprite::World() const {
    return {gx0 / kPixelsPerUnit, (gyTop - img.height) / kPixelsPerUnit, (gx0 + img.width) / kPixelsPerUnit,
            gyTop / kPixelsPerUnit};
}

// Depends on the image's size, so the image must still be in place when this is called.
Point GridSprite::Centre() const {
    Box b = World();
    return {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
}

// Draws the shapes where they stand in the world and trims the result to its ink plus padding.
// Because the grid is shared, sprites drawn separately line up to the pixel when each is put back
// at its own box.
GridSprite RenderOnGrid(const std::vector<Shape>& shapes, const std::string& what) {
    Box b = ShapesBounds(shapes);
    if (b.Empty()) Fail(what, "nothing to draw");
    if (b.Width() > 40 || b.Height() > 40) Fail(what, "the picture is larger than 40 units");
    // Bounds are rounded outwards with 3 spare pixels, so that softened edges stay inside the
    // image until the ink is measured.
    int gx0 = static_cast<int>(std::floor(b.x0 * kPixelsPerUnit)) - 3;
    int gx1 = static_cast<int>(std::ceil(b.x1 * kPixelsPerUnit)) + 3;
    int gy0 = static_cast<int>(std::floor(b.y0 * kPixelsPerUnit)) - 3;
    int gy1 = static_cast<int>(std::ceil(b.y1 * kPixelsPerUnit)) + 3;
    Image img(gx1 - gx0, gy1 - gy0);
    DrawShapes(img, View{gx0 / kPixelsPerUnit, gy1 / kPixelsPerUnit, kPixelsPerUnit}, shapes);
    auto ink = img.InkBounds();
    if (!ink) Fail(what, "the shapes draw nothing");
    auto [x0, y0, x1, y1] = *ink;
    GridSprite g;
    g.img = img.Crop(x0 - kSpritePad, y0 - kSpritePad, x1 - x0 + 2 * kSpritePad, y1 - y0 + 2 * kSpritePad);
    // Moves the grid origin along with the crop. Image rows run downwards, so trimming from the
    // top lowers gyTop: with gy1 = 53 and ink from row 3, the new top is 50 plus the padding.
    g.gx0 = gx0 + x0 - kSpritePad;
    g.gyTop = gy1 - (y0 - kSpritePad);
    return g;
}

std::vector<Loop> ColliderFromSprite(const Image& img, double tolerancePx) {
    return ColliderFromAlpha(img.AlphaChannel(), tolerancePx);
}

// Compares the shapes by overlap: pixels above half alpha in both, divided by those in either. The
// best of nine shifts by up to one pixel counts, which forgives a crop that fell differently. If
// the two together cover 10000 pixels, at most 300 may belong to only one. Two images without such
// a pixel do not match.
bool SameOutline(const Image& a, const Image& b) {
    if (std::abs(a.width - b.width) > 1 || std::abs(a.height - b.height) > 1) return false;
    double best = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            long both = 0, any = 0;
            // Runs one pixel past the images on each side, so that a shifted edge is still
            // counted. Alpha is therefore asked for coordinates outside the image.
            for (int y = -1; y <= std::max(a.height, b.height); ++y)
                for (int x = -1; x <= std::max(a.width, b.width); ++x) {
                    bool ia = a.Alpha(x, y) > 127, ib = b.Alpha(x + dx, y + dy) > 127;
                    both += ia && ib;
                    any += ia || ib;
                }
            if (any > 0) best = std::max(best, double(both) / any);
        }
    return best >= 0.97;
}

// The common stem of the item's sprite names, without an extension. BuildItem adds an underscore
// and the sprite's own name, such as "_part0" or "_silhouette".
std::string ItemAtlasPath(const std::string& pack, const std::string& key) {
    return "Sprites/Items/" + pack + "/" + key;
}
std::string ItemTemplatePath(const std::string& pack, const std::string& key) {
    return "Prefabs/" + pack + "/" + key + ".json";
}

BuiltItem BuildItem(const ItemSource& src, const PictureIndex& pictures) {
    BuiltItem out;
    out.pack = src.pack;
    out.key = src.key;
    const std::string& file = src.file;
    std::string atlasPath = ItemAtlasPath(src.pack, src.key);
    auto spritePath = [&](const std::string& name) { return atlasPath + "_" + name; };

    // Parts.
    struct PartOut {
        GridSprite g;
        std::vector<Loop> collider;
    };
    // Kept in the order of src.parts. The index ties a part to its sprite, its object "part<i>",
    // its sorting order and its entry in the item's list, so nothing may be skipped or reordered.
    std::vector<PartOut> parts;
    // The union of the parts' world boxes, padding included. Automatic zones are laid out around
    // it and the icon's framing starts from it.
    Box picture;
    for (size_t i = 0; i < src.parts.size(); ++i) {
        const PartSource& p = src.parts[i];
        std::string where = file + ": part '" + p.name + "'";
        PartOut po;
        po.g = RenderOnGrid(p.shapes, where);
        po.collider = ColliderFromSprite(po.g.img, kColliderTolerance);
        if (po.collider.empty()) Fail(where, "the part is too faint to take a tap (no pixel above half alpha)");
        Box w = po.g.World();
        picture.Add(w);
        // Takes the padding off both sides, so only the visible size is judged. A part of 0.8 x
        // 0.9 units passes on its short side but still gets the warning, as its long side is under
        // 0.95.
        double iw = w.Width() - 2 * kSpritePad / kPixelsPerUnit, ih = w.Height() - 2 * kSpritePad / kPixelsPerUnit;
        if (std::min(iw, ih) < kMinPartSide || std::max(iw, ih) < kMinPartLong)
            out.warnings.push_back(where + ": the part is small for a child's finger (" + std::to_string(iw) +
                                   " x " + std::to_string(ih) + " units)");
        parts.push_back(std::move(po));
    }
    // Interchangeable parts must fit each other's outlines.
    for (size_t i = 0; i < src.parts.size(); ++i)
        for (size_t k = i + 1; k < src.parts.size(); ++k)
            if (src.parts[i].id == src.parts[k].id && !SameOutline(parts[i].g.img, parts[k].g.img))
                Fail(file, "parts '" + src.parts[i].name + "' and '" + src.parts[k].name + "' share id " +
                               std::to_string(src.parts[i].id) + " but their outlines differ");

    // The image is copied, not moved: the silhouette and Centre still read it below.
    for (size_t i = 0; i < parts.size(); ++i) {
        AtlasSprite s;
        s.name = "part" + std::to_string(i);
        s.img = parts[i].g.img;
        out.sprites.push_back(std::move(s));
    }

    // The silhouette: every part's outline in part order, standing at the item's origin.
    {
        // Starting values that the first part replaces, so the block needs at least one part. The
        // result is the smallest grid box that holds all the part images.
        int gx0 = std::numeric_limits<int>::max(), gx1 = std::numeric_limits<int>::min();
        int gyTop = std::numeric_limits<int>::min(), gyBot = std::numeric_limits<int>::max();
        for (auto& p : parts) {
            gx0 = std::min(gx0, p.g.gx0);
            gx1 = std::max(gx1, p.g.gx0 + p.g.img.width);
            gyTop = std::max(gyTop, p.g.gyTop);
            gyBot = std::min(gyBot, p.g.gyTop - p.g.img.height);
        }
        Image sil(gx1 - gx0, gyTop - gyBot);
        std::vector<std::pair<std::vector<Loop>, Point>> loops;
        // Each outline is offset from the silhouette's top left corner, with y running down: a
        // part whose top is at 100 under a silhouette top of 120 starts 20 rows down.
        for (auto& p : parts)
            loops.push_back({TraceOutline(p.g.img.AlphaChannel(), kSilhouetteTolerance, 1.0),
                             Point{double(p.g.gx0 - gx0), double(gyTop - p.g.gyTop)}});
        DrawSilhouette(sil, loops, SilhouetteStyle{});
        AtlasSprite s;
        s.name = "silhouette";
        s.img = std::move(sil);
        // The pivot is the place of the world origin within the image, so the object can stand at
        // 0,0 with each outline under its part. From gx0 = -120 to gx1 = 80 it is 120 / 200 = 0.6.
        s.pivotX = (0 - gx0) / double(gx1 - gx0);
        s.pivotY = (0 - gyBot) / double(gyTop - gyBot);
        out.sprites.push_back(std::move(s));
    }

    // Names the finish section and decor parents may use.
    Names names;
    // These groups stand at the origin, hence the empty world position. The names must match the
    // nodes added to the root below, or a decor parent that names one will not be found.
    for (const char* fixed : {"Silhouette", "Parts", "Zones", "FinishZones", "Decor"}) {
        names.path[fixed] = fixed;
        names.world[fixed] = {};
    }
    // Sources use the part's own name, while the template uses its number. This is where the one
    // is translated into the other.
    for (size_t i = 0; i < src.parts.size(); ++i) {
        names.path[src.parts[i].name] = "Parts/part" + std::to_string(i);
        names.world[src.parts[i].name] = parts[i].g.Centre();
    }

    Node root;
    root.name = "Item";
    // Order -100 puts it behind the parts in the same layer, whose orders start at 0.
    Node sil{"Silhouette", true, {}, Json::array({SpriteRendererJson(spritePath("silhouette"), "Default", -100)}), {}};
    Node partsNode{"Parts", true, {}, Json::array(), {}};
    for (size_t i = 0; i < src.parts.size(); ++i) {
        std::string n = "part" + std::to_string(i), path = "Parts/" + n;
        Node pn;
        pn.name = n;
        // The parts' group stands at the origin, so the world centre can serve as the local
        // position.
        pn.local = parts[i].g.Centre();
        Json paths = Json::array();
        for (auto& l : parts[i].collider) {
            Json pts = Json::array();
            for (auto& p : l) pts.push_back(Vec2(p));
            paths.push_back(std::move(pts));
        }
        pn.components = Json::array({
            {{"type", "ItemPart"},
             {"_id", src.parts[i].id},
             {"_sprite", path + ":SpriteRenderer"},
             {"_dragPart", path + ":DragParts"},
             {"_focusObject", path + ":FocusObject"},
             {"dragLayer", "DragItem"},
             {"startLayer", "Default"},
             {"finishLayer", "FinishItem"}},
            SpriteRendererJson(spritePath(n), "Default", static_cast<int>(i)),
            {{"type", "PolygonCollider2D"}, {"paths", std::move(paths)}},
            {{"type", "DragParts"}, {"_secMove", 2}},
            {{"type", "FocusObject"}, {"_enable", true}},
            // The flash starts warm and fades back to white (a grey start made white sails look
            // dirty): stopping it leaves the part
            // untinted, since stopping sets the second colour.
            {{"type", "ColorAnim"},
             {"_sprite", path + ":SpriteRenderer"},
             {"_fromColor", Json::array({1, 0.86, 0.62, 1})},  // a warm glow: white stays clean
             {"_ToColorColor", Json::array({1, 1, 1, 1})},
             {"_sec", 0.5}},
        });
        partsNode.children.push_back(std::move(pn));
    }

    // Zones.
    std::vector<ZoneSource> zones = src.autoZones ? AutoZones(picture, src.parts.size(), file, out.warnings) : src.zones;
    // Spare zones are fine, and all of them go into the template. Too few would leave a part
    // without a place of its own.
    if (zones.size() < src.parts.size())
        Fail(file, std::to_string(src.parts.size()) + " parts need at least as many scatter areas; there are " +
                       std::to_string(zones.size()));
    Node zonesNode{"Zones", true, {}, Json::array(), {}};
    for (size_t k = 0; k < zones.size(); ++k) {
        const ZoneSource& z = zones[k];
        Node zn;
        zn.name = "zone" + std::to_string(k);
        zn.local = z.position;
        zn.components = Json::array({{{"type", "PartZone"},
                                      {"_direction", Vec2(z.direction)},
                                      {"_size", Vec2(z.size)},
                                      {"_marginTopRight", Vec2(z.marginTopRight)},
                                      {"_marginBottomLeft", Vec2(z.marginBottomLeft)}}});
        zonesNode.children.push_back(std::move(zn));
    }

    // The groups are moved into the tree here, so from now on they can only be reached through the
    // root, as FindNode does.
    root.children.push_back(std::move(sil));
    root.children.push_back(std::move(partsNode));
    root.children.push_back(std::move(zonesNode));
    root.children.push_back(Node{"FinishZones", true, {}, Json::array(), {}});
    root.children.push_back(Node{"Decor", true, {}, Json::array(), {}});

    // Decor.
    struct DrawnDecor {
        size_t index;
        Box world;
    };
    std::vector<DrawnDecor> drawnDecor;
    // Counts only decor that draws its own shapes, so the number can differ from the place in the
    // source: if the first decor uses a ready picture and the second is drawn, the second gets
    // "decor0".
    int decorSprites = 0;
    for (size_t j = 0; j < src.decor.size(); ++j) {
        const DecorSource& d = src.decor[j];
        std::string where = file + ": decor '" + d.name + "'";
        // Also catches two decors of the same name, because each is registered at the end of its
        // turn.
        if (names.path.count(d.name)) Fail(where, "the name is taken by a part or an object of the item");
        // Decor may hang under "Parts", where such a name could give it the same path as a real
        // part. "part12" is refused, while "part" and "partner" are allowed.
        if (d.name.starts_with("part") && d.name.size() > 4 &&
            std::all_of(d.name.begin() + 4, d.name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            Fail(where, "names part<number> belong to the parts");
        if (LayerIndex(d.layer) < 0) Fail(where, "unknown sorting layer '" + d.layer + "'");
        std::string parentPath = "Decor";
        Point parentWorld{};
        // The parent must be a part, a fixed group, the root or a decor listed earlier, as later
        // decor has no path yet. For a bare "@" the name is empty and the parent's position stays
        // at the origin.
        if (!d.parent.empty()) {
            parentPath = names.ObjectPath(d.parent, where);
            std::string pname = d.parent.substr(1, d.parent.find(':') == std::string::npos ? std::string::npos : d.parent.find(':') - 1);
            if (!pname.empty()) parentWorld = names.world.at(pname);
        }
        Node dn;
        dn.name = d.name;
        dn.active = d.active;
        Point pos;
        std::string spriteRef;
        double spriteH = 0, tileW = 0;
        if (!d.shapes.empty()) {
            AtlasSprite s;
            Box w;
            if (d.tile) {
                s = RenderStrip(d.shapes, d.tile->first, d.tile->second, where, w);
                tileW = d.tile->second - d.tile->first;
            } else {
                GridSprite g = RenderOnGrid(d.shapes, where);
                w = g.World();
                s.img = std::move(g.img);
            }
            // A given position does not move the picture; it chooses the pivot. For a picture
            // spanning x from 1 to 3, position 1.5 gives pivot 0.25, and the shapes still appear
            // where they were drawn. Without one, the picture's middle is used.
            pos = d.position ? *d.position : Point{(w.x0 + w.x1) / 2, (w.y0 + w.y1) / 2};
            s.pivotX = (pos.x - w.x0) / w.Width();
            s.pivotY = (pos.y - w.y0) / w.Height();
            s.name = "decor" + std::to_string(decorSprites++);
            spriteRef = spritePath(s.name);
            spriteH = w.Height();
            out.sprites.push_back(std::move(s));
            // Only decor with its own shapes can appear in the icon, and this flag alone decides
            // it, whether or not the object starts active.
            if (d.icon) drawnDecor.push_back({j, w});
        } else if (!d.sprite.empty()) {
            auto it = pictures.find(d.sprite);
            if (it == pictures.end()) Fail(where, "sprite '" + d.sprite + "' is not a picture of the art sources");
            // The position has to be set here, because no drawn shapes exist to take a middle
            // from. The same holds for an object without any picture.
            pos = *d.position;
            spriteRef = d.sprite;
            spriteH = it->second.height;
            tileW = it->second.width;
        } else {
            pos = *d.position;
        }
        // Plain subtraction is enough because no node is rotated or scaled.
        dn.local = pos - parentWorld;
        if (!spriteRef.empty()) {
            Json r = SpriteRendererJson(spriteRef, d.layer, d.order);
            // The height stays that of the picture, and only the width can be stretched by
            // "drawWidth". A strip without one is shown a single period wide.
            if (d.drawWidth || d.tile) {
                r["drawMode"] = 2;
                r["size"] = Json::array({Round(d.drawWidth ? *d.drawWidth : tileW), Round(spriteH)});
            }
            dn.components.push_back(std::move(r));
        } else if (d.drawWidth) {
            Fail(where, "\"drawWidth\" needs a picture");
        }
        // Registered even though its components are still waiting, so that decor further down the
        // list can hang under it.
        names.path[d.name] = parentPath + "/" + d.name;
        names.world[d.name] = pos;
        Node* parent = FindNode(root, parentPath);
        if (!parent) Fail(where, "no object '" + parentPath + "' to hang under");
        parent->children.push_back(std::move(dn));
    }
    // Decor components, now that every name is known.
    for (auto& d : src.decor) {
        // A second pass, so a component may refer to decor listed after its own. The components
        // follow the sprite renderer added in the first pass.
        if (d.components.empty()) continue;
        std::string where = file + ": decor '" + d.name + "'";
        Node* n = FindNode(root, names.path.at(d.name));
        for (auto& c : d.components) n->components.push_back(ResolveRefs(c, names, where));
    }

    // The root's components: the item, its focus, the finishing animation.
    Json rootComps = Json::array();
    {
        Json partList = Json::array(), zoneList = Json::array();
        for (size_t i = 0; i < src.parts.size(); ++i) partList.push_back("Parts/part" + std::to_string(i) + ":ItemPart");
        for (size_t k = 0; k < zones.size(); ++k) zoneList.push_back("Zones/zone" + std::to_string(k) + ":PartZone");
        rootComps.push_back(engine::art::ItemObjComponent(std::move(partList), std::move(zoneList)));
        // Has to come before the next component is added, since back() must still be the item
        // component.
        if (!src.finishSound.empty()) rootComps.back()["_finishSound"] = src.finishSound;
        rootComps.push_back({{"type", "FocusController"}});
    }
    // Kept as a list of its own, already resolved, because the animators below search it for
    // references to themselves. That is why it is copied into the root's components and not moved.
    Json finishComps = Json::array();
    if (src.finish.contains("components")) {
        const Json& fc = src.finish["components"];
        if (!fc.is_array()) Fail(file, "finish: \"components\" is a list");
        for (auto& c : fc) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                Fail(file, "finish: every component has a \"type\"");
            finishComps.push_back(ResolveRefs(c, names, file + ": finish " + c["type"].get<std::string>()));
        }
    }
    for (auto& c : finishComps) rootComps.push_back(c);
    // This replaces the root's whole list, so it must come before the animators, which may add a
    // component to the root.
    root.components = std::move(rootComps);
    if (src.finish.contains("animators")) {
        const Json& al = src.finish["animators"];
        if (!al.is_array()) Fail(file, "finish: \"animators\" is a list");
        // Holds resolved paths, so two different spellings of one object, such as "@" and
        // "@:Animator", still count as the same.
        std::set<std::string> taken;
        for (auto& a : al) {
            std::string where = file + ": finish animator";
            // An entry that is not an object is treated as the root here, only so that
            // BuildController can refuse it with a proper message.
            std::string on = a.is_object() ? a.value("on", "@") : "@";
            std::string objPath = names.ObjectPath(on, where);
            if (!taken.insert(objPath).second) Fail(where, "one animator per object");
            Json controller = BuildController(a, objPath, names, where + " on '" + on + "'");
            // Takes the last step of the path. Without a slash, npos + 1 wraps to 0 and the whole
            // path is kept. "Parts/part0" gives a controller file ending in "_part0", while the
            // root's has no suffix.
            std::string objName = objPath.empty() ? "" : objPath.substr(objPath.rfind('/') + 1);
            std::string ctrlPath = "Animations/Items/" + src.pack + "/" + src.key + (objName.empty() ? "" : "_" + objName);
            out.jsonFiles.push_back({ctrlPath + ".json", std::move(controller)});
            // Unless the source says otherwise, an animator that a finish component points at
            // starts switched off, and one that nothing mentions starts switched on.
            bool enabled = a.value("enabled", !MentionsAnimator(finishComps, objPath));
            Node* n = FindNode(root, objPath);
            if (!n) Fail(where, "no object '" + objPath + "' for the animator");
            n->components.push_back({{"type", "Animator"}, {"enabled", enabled}, {"controller", ctrlPath}});
        }
    }

    // The icon: the finished picture (parts in their finished layer) fitted into a square.
    {
        // Points at shapes owned by src, which outlives this block, so nothing is copied until the
        // sorted list is joined.
        struct Drawable {
            int layer, order;
            size_t seq;
            const std::vector<Shape>* shapes;
        };
        std::vector<Drawable> list;
        Box box = picture;
        for (auto& dd : drawnDecor) {
            const DecorSource& d = src.decor[dd.index];
            list.push_back({LayerIndex(d.layer), d.order, list.size(), &d.shapes});
            box.Add(dd.world);
        }
        // Parts are sorted as "FinishItem", the layer they have once the item is done, so
        // "Default" decor lies under them and "DragItem" or "Effects" decor over them. Decor in
        // the same layer with the same order as a part is drawn first, because it was listed first
        // and the sort is stable.
        for (size_t i = 0; i < src.parts.size(); ++i)
            list.push_back({1, static_cast<int>(i), list.size(), &src.parts[i].shapes});
        std::stable_sort(list.begin(), list.end(), [](const Drawable& a, const Drawable& b) {
            return a.layer != b.layer ? a.layer < b.layer : a.order < b.order;
        });
        // The background shapes go in before the sorted ones, so they lie under the whole picture.
        // Their bounds widen the box, so they are fitted in as well.
        std::vector<Shape> all = src.iconBackground;
        box.Add(ShapesBounds(src.iconBackground));
        for (auto& dr : list) all.insert(all.end(), dr.shapes->begin(), dr.shapes->end());
        double avail = kIconSize - 2 * kIconMargin;
        // The smaller ratio wins, so both sides fit and the proportions are kept. A box of 4 x 2
        // units fills the free width and half of that in height.
        double scale = std::min(avail / box.Width(), avail / box.Height());
        double cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
        out.icon = Image(kIconSize, kIconSize);
        // Turns half the icon into world units and steps back from the box's middle, which centres
        // the picture.
        DrawShapes(out.icon, View{cx - kIconSize / 2.0 / scale, cy + kIconSize / 2.0 / scale, scale}, all);
        AtlasSprite s;
        s.name = "icon";
        s.img = out.icon;
        // The pivot is where the picture stands: the middle of its lowest edge, so that the item
        // menu can stand every icon on its backdrop's ground line.
        s.pivotY = std::clamp((kIconSize - box.Height() * scale) / 2.0 / kIconSize, 0.0, 1.0);
        out.sprites.push_back(std::move(s));
    }

    // ToJson copies the tree, so a node or component added after this would not reach the
    // template.
    Json tpl = Json::object();
    tpl["$type"] = "Template";
    tpl["root"] = root.ToJson();
    out.tpl = std::move(tpl);
    return out;
}

}  // namespace art
