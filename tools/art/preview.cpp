/*
 * Draws overview pictures for people to look at, using what is in the store rather than what the
 * sources would give. WritePreviews takes the list of items and pictures from the sources, then
 * loads templates, sprites and atlases through one StoreReader, which caches textures and counts
 * problems. ItemPreview flattens a template's object tree into a vector, collects renderers, zones
 * and parts from it, and draws them once per mode. Sheet lays out icons and single pictures in
 * rows. Problems that are found go to stderr and into the count that is returned, and the run
 * carries on with the next picture.
 */
#include "tools/art/preview.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "tools/art/atlas.h"
#include "tools/art/source.h"
#include "engine/art/zones.h"

namespace fs = std::filesystem;

namespace art {

namespace {

// The pivot is a fraction of the picture's size measured from its bottom left corner, and ppu is
// how many of its pixels make one world unit.
struct Loaded {
    Image img;  // the sprite's rectangle only
    double pivotX = 0.5, pivotY = 0.5, ppu = 100;
};

class StoreReader {
public:
    explicit StoreReader(fs::path root) : _root(std::move(root)) {}

    // Gives nothing both for a missing file and for an unreadable one, but only the second counts
    // as a problem: Sprite asks for files that need not exist and then falls back to the PNG.
    std::optional<Json> JsonAt(const std::string& path) {
        fs::path f = _root / (path + ".json");
        if (!fs::exists(f)) return std::nullopt;
        try {
            return ReadJsonFile(f.string());
        } catch (const ArtError& e) {
            Problem(e.what());
            return std::nullopt;
        }
    }
    const Image* Texture(const std::string& path) {
        auto it = _textures.find(path);
        if (it != _textures.end()) return &it->second;
        auto img = LoadPng((_root / (path + ".png")).string());
        if (!img) return nullptr;
        // Entries of a std::map do not move when others are added, so the returned pointer stays
        // good as long as the reader lives. A failed load is not remembered and is tried again on
        // the next call.
        return &_textures.emplace(path, std::move(*img)).first->second;
    }
    // A sprite the way the engine's loader reads it: a Sprite JSON, else a whole picture.
    std::optional<Loaded> Sprite(const std::string& path) {
        // A JSON file of another type is passed over, and the path is then tried as a whole
        // picture.
        if (auto j = JsonAt(path); j && j->value("$type", "") == "Sprite") {
            std::string folder = path.substr(0, path.rfind('/') + 1);
            std::string tex = j->value("texture", "");
            // Texture adds ".png" itself, so the four characters are cut: "cup.png" becomes "cup".
            if (tex.size() > 4) tex.resize(tex.size() - 4);
            const Image* t = Texture(folder + tex);
            if (!t) {
                Problem(path + ": its texture '" + folder + tex + "' is missing");
                return std::nullopt;
            }
            // On a Json that is not const, [] adds a null for a missing member, so an absent rect
            // or pivot fails the is_array test below and is reported.
            const Json& r = (*j)["rect"];
            const Json& pivot = (*j)["pivot"];
            if (!r.is_array() || r.size() != 4 || !pivot.is_array() || pivot.size() != 2) {
                Problem(path + ": the sprite file has no rect or pivot");
                return std::nullopt;
            }
            Loaded l;
            l.img = t->Crop(r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>());
            l.pivotX = pivot[0].get<double>();
            l.pivotY = pivot[1].get<double>();
            l.ppu = j->value("pixelsPerUnit", 100.0);
            return l;
        }
        // A bare PNG has no data of its own, so it gets a centred pivot and 100 pixels a unit.
        if (const Image* t = Texture(path)) return Loaded{*t, 0.5, 0.5, 100};
        Problem("sprite '" + path + "' is not in the store");
        return std::nullopt;
    }
    void Problem(const std::string& what) {
        std::fprintf(stderr, "preview: %s\n", what.c_str());
        ++problems;
    }
    int problems = 0;

private:
    fs::path _root;
    std::map<std::string, Image> _textures;
};

// One node of the template's tree. `parent` is an index into the same vector, -1 for the root, and
// is lower than the node's own index.
struct Obj {
    std::string path;
    int parent = -1;
    bool active = true;
    Point world;
    Json components;
};

// `obj` is an index into the flattened objects. `sprite` stays empty when it could not be loaded,
// and Render then skips the entry. The sizes are used for tiled drawing only.
struct Renderer {
    int obj;
    std::string layer;
    int order;
    std::optional<Loaded> sprite;
    bool tiled = false;
    double sizeW = 0, sizeH = 0;
    bool acrossScreen = false;  // a strip the finishing animation spreads over the view
};

// The order of the names is the drawing order, back to front. An unknown layer is treated as
// Default.
int LayerIndex(const std::string& n) {
    static const char* names[] = {"Default", "FinishItem", "DragItem", "Effects"};
    for (int i = 0; i < 4; ++i)
        if (n == names[i]) return i;
    return 0;
}

// Adds the node, then its children, so a parent stands before its descendants. The root's path is
// empty and its children have no leading slash: "b" at (0.5, 0) under "a" at (1, 0) gets the path
// "a/b" and the world position (1.5, 0). Only positions are added up; scale and rotation are not
// read.
void Flatten(const Json& node, const std::string& path, int parent, Point parentWorld, std::vector<Obj>& out) {
    Obj o;
    o.path = path;
    o.parent = parent;
    o.active = node.value("active", true);
    auto pos = node["transform"]["position"];
    o.world = {parentWorld.x + pos[0].get<double>(), parentWorld.y + pos[1].get<double>()};
    o.components = node.value("components", Json::array());
    out.push_back(o);
    int me = static_cast<int>(out.size()) - 1;
    for (auto& c : node.value("children", Json::array())) {
        std::string n = c.value("name", "Object");
        // parentWorld is taken by value, which matters here: the recursion grows `out`, and a
        // reference into it could be left dangling.
        Flatten(c, path.empty() ? n : path + "/" + n, me, out[me].world, out);
    }
}

// Maps world units to pixels with the origin in the middle and y pointing up. The visible height
// is fixed, so only the width depends on the format: halfW is 16/9 of kHalfHeight at 1280 by 720
// and 4/3 of it at 1024 by 768.
struct Screen {
    int width, height;
    double halfW() const { return kHalfHeight * width / height; }
    double scale() const { return height / (2 * kHalfHeight); }
    double X(double wx) const { return width / 2.0 + wx * scale(); }
    double Y(double wy) const { return height / 2.0 - wy * scale(); }
};

Image Background(const Screen& s) {
    Image img(s.width, s.height);
    std::vector<Shape> bg(1);
    // Far larger than the view, so that it covers any usual format; the gradient itself runs from
    // the view's top to its bottom.
    bg[0].outline = RectOutline(-50, -20, 100, 40, 0);
    bg[0].fill.kind = Paint::Kind::Linear;
    bg[0].fill.coords = {0, kHalfHeight, 0, -kHalfHeight};
    bg[0].fill.stops = {{0, {0.55, 0.80, 0.96, 1}}, {1, {0.86, 0.95, 1.0, 1}}};
    DrawShapes(img, View{-s.halfW(), kHalfHeight, s.scale()}, bg);
    return img;
}

// `at` is where the pivot lands. A sprite of 200 by 100 pixels at 100 a unit with a centred pivot,
// placed at the origin, has its left edge at -1 and its top at 0.5.
void DrawSprite(Image& dst, const Screen& s, const Loaded& sp, Point at, double scale, double alpha = 1) {
    double w = sp.img.width / sp.ppu * scale, h = sp.img.height / sp.ppu * scale;
    double left = at.x - sp.pivotX * w, top = at.y + (1 - sp.pivotY) * h;
    DrawScaled(dst, sp.img, s.X(left), s.Y(top), s.scale() / sp.ppu * scale, 0, alpha);
}

void DrawTiled(Image& dst, const Screen& s, const Loaded& sp, Point at, double w, double h, bool acrossScreen) {
    double tw = sp.img.width / sp.ppu;
    if (tw <= 0) return;
    double left = at.x - sp.pivotX * w;
    if (acrossScreen) {
        // Starts left of the view and makes the row long enough to pass its right edge whatever
        // the phase. With halfW 8, at.x 0 and tiles 3 wide, it begins at -8 - 2 - 3 = -13 and,
        // being 25 wide, ends at 12.
        left = -s.halfW() - std::fmod(s.halfW() + at.x, tw) - tw;
        w = 2 * s.halfW() + 3 * tw;
    }
    // One picture of the whole row, tiles joined pixel to pixel, so no seam shows.
    int total = static_cast<int>(std::lround(w * sp.ppu));
    // At least one pixel wide, so a renderer without a size still gives a valid image.
    Image row(std::max(1, total), sp.img.height);
    for (int x = 0; x < total; x += sp.img.width) row.Blit(sp.img, x, 0);
    // The pivot refers to the renderer's height h, but the row is one picture high, so the
    // fraction is rescaled. With pivot 0.5, h 2 and a picture 1 unit high it becomes 1, which puts
    // the row at the bottom of the 2 unit area. Height is never tiled.
    Loaded strip{std::move(row), 0, sp.pivotY * (h / (sp.img.height / sp.ppu)), sp.ppu};
    DrawSprite(dst, s, strip, {left, at.y}, 1);
}

void StrokeRect(Image& img, const Screen& s, const ZoneRect& r, Color c) {
    std::vector<Shape> sh(1);
    sh[0].outline = RectOutline(r.x, r.y, r.w, r.h, 0.08);
    sh[0].fill = {Paint::Kind::Solid, {c.r, c.g, c.b, 0.10}, {}, {}};
    sh[0].stroke = {true, c, 0.04};
    DrawShapes(img, View{-s.halfW(), kHalfHeight, s.scale()}, sh);
}

void Banner(Image& img, const Screen& s) {
    std::vector<Shape> sh(1);
    sh[0].outline = RectOutline(-s.halfW(), kHalfHeight - kBannerHeight, 2 * s.halfW(), kBannerHeight, 0);
    sh[0].fill = {Paint::Kind::Solid, {0.2, 0.2, 0.25, 0.18}, {}, {}};
    DrawShapes(img, View{-s.halfW(), kHalfHeight, s.scale()}, sh);
}

struct Placement {
    Point pos;
    double scale = 1;
};

// The game's scattering: hardest parts first, each into an area of its own, shrunk to fit.
std::map<int, Placement> Scatter(const std::vector<std::pair<int, Point>>& partsSize,
                                 const std::vector<ZoneRect>& rects, unsigned seed) {
    // A given seed always produces the same numbers, so a preview changes only when its item or
    // format does. Adding or reordering random draws below changes the arrangement.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u01(0, 1);
    // `cand` lists the free areas with the factor the part must shrink by, best first. `good` says
    // how many from the front may be chosen, and 0 marks a part that has been placed. `choice`
    // keeps area -1 until then.
    struct P {
        int obj;
        Point size;
        double key;
        std::vector<std::pair<int, double>> cand;
        int good = 0;
        std::pair<int, double> choice{-1, 1};
    };
    std::vector<P> parts;
    for (auto& [o, sz] : partsSize) parts.push_back({o, sz, u01(rng), {}, 0, {-1, 1}});
    // The random keys shuffle the parts, so that ties below do not always go to the same one.
    std::stable_sort(parts.begin(), parts.end(), [](const P& a, const P& b) { return a.key < b.key; });
    for (auto& p : parts) {
        for (int a = 0; a < static_cast<int>(rects.size()); ++a) {
            // The larger of the two ratios decides, and it is never below 1, so parts are not
            // enlarged. A part of 3 by 2 in an area of 2 by 2 gives 1.5 and is drawn at two thirds
            // of its size.
            double k = p.size.x / rects[a].w;
            if (p.size.y / rects[a].h > k) k = p.size.y / rects[a].h;
            k = std::max(k, 1.0);
            if (k >= 1 && k <= 1.3) ++p.good;
            p.cand.push_back({a, k});
        }
        // A part that fits nowhere well still gets its best area. It also must not stay at 0,
        // which would make it look placed.
        if (p.good == 0) p.good = 1;
        std::stable_sort(p.cand.begin(), p.cand.end(), [](auto& x, auto& y) { return x.second < y.second; });
    }
    for (size_t turn = 0; turn < parts.size(); ++turn) {
        int chosen = -1, idx = 0;
        // Looks for the part with the fewest good areas: first those with one, then two, and so
        // on. Each turn of the outer loop places one part.
        for (int m = 1; chosen < 0 && m <= static_cast<int>(rects.size()) + 1; ++m) {
            if (m == 1) {
                // Among the parts with a single option, the one that has to shrink most goes first
                // and takes its best area. Starting at -1 lets any part with a candidate win,
                // since factors are at least 1.
                double worst = -1;
                for (size_t i = 0; i < parts.size(); ++i)
                    if (parts[i].good == 1 && !parts[i].cand.empty() && parts[i].cand[0].second > worst) {
                        worst = parts[i].cand[0].second;
                        chosen = static_cast<int>(i);
                    }
                idx = 0;
            } else {
                for (size_t i = 0; i < parts.size(); ++i)
                    if (parts[i].good == m) {
                        chosen = static_cast<int>(i);
                        // The candidates are sorted, so the first m are exactly the good ones, and
                        // one of them is drawn at random.
                        idx = std::uniform_int_distribution<int>(0, m - 1)(rng);
                        break;
                    }
            }
        }
        // Parts left over here have no candidates any more. They are missing from the result, and
        // Render draws them at their own place in full size.
        if (chosen < 0) break;  // fewer areas than parts
        P& p = parts[chosen];
        p.good = 0;
        p.choice = p.cand[idx];
        int area = p.choice.first;
        for (auto& q : parts) {
            auto it = std::find_if(q.cand.begin(), q.cand.end(), [&](auto& c) { return c.first == area; });
            if (it == q.cand.end()) continue;
            int t = static_cast<int>(it - q.cand.begin());
            q.cand.erase(it);
            // Losing a good area lowers the count, but not below 1: then the next best area moves
            // to the front and is taken even if the part must shrink a lot. With good = 3, losing
            // position 1 gives 2, while losing position 5 changes nothing.
            if (t < q.good && q.good >= 2) --q.good;
        }
    }
    std::map<int, Placement> out;
    for (auto& p : parts) {
        if (p.choice.first < 0) continue;
        const ZoneRect& r = rects[p.choice.first];
        double k = p.choice.second, w = p.size.x / k;
        double cx = r.x + r.w / 2, cy = r.y + r.h / 2;
        // Spreads the part over the free width, taking x as its centre. In an area from 0 to 4 a
        // part 2 wide lands between 1 and 3. Vertically it stays in the middle.
        double x = cx - (r.w - w) / 2 + u01(rng) * (r.w - w);
        out[p.obj] = {{x, cy}, 1 / k};
    }
    return out;
}

// The constructor reads everything from the template; after that Render can be called repeatedly,
// with any mode and size. Check Ok first, since without a template there is nothing to draw.
class ItemPreview {
public:
    ItemPreview(StoreReader& store, const std::string& pack, const std::string& key)
        : _store(store), _name(pack + "/" + key) {
        auto tpl = store.JsonAt("Prefabs/" + pack + "/" + key);
        if (!tpl) {
            store.Problem(_name + ": no template in the store");
            return;
        }
        Flatten((*tpl)["root"], "", -1, {}, _objs);
        // Finishing animations refer to objects by path, which this map resolves. If two objects
        // share a path, the later one wins.
        for (size_t i = 0; i < _objs.size(); ++i) _index[_objs[i].path] = static_cast<int>(i);
        // Collected before the renderers, because each renderer is marked at creation if its
        // object is one of these strips. A reference holds the object's path up to the colon, and
        // the rest is cut off.
        std::set<std::string> strips;
        for (auto& c : _objs[0].components)
            for (const char* f : {"_cloudPartAnim", "_bg"}) {
                if (!c.contains(f)) continue;
                const Json& v = c[f];
                std::string ref = v.is_object() ? v.value("_cloud", "") : v.get<std::string>();
                strips.insert(ref.substr(0, ref.find(':')));
            }
        for (size_t i = 0; i < _objs.size(); ++i)
            for (auto& c : _objs[i].components) {
                std::string type = c.value("type", "");
                if (type == "SpriteRenderer") {
                    Renderer r{static_cast<int>(i), c.value("sortingLayerName", "Default"), c.value("sortingOrder", 0),
                               store.Sprite(c.value("sprite", "")), c.value("drawMode", 0) == 2, 0, 0,
                               strips.count(_objs[i].path) > 0};
                    if (c.contains("size")) {
                        r.sizeW = c["size"][0].get<double>();
                        r.sizeH = c["size"][1].get<double>();
                    }
                    _renderers.push_back(std::move(r));
                } else if (type == "PartZone") {
                    ZoneSource z;
                    // The position comes from the flattened tree, so offsets of the parents are
                    // included; the other values are in the component itself.
                    z.position = _objs[i].world;
                    z.direction = {c["_direction"][0].get<double>(), c["_direction"][1].get<double>()};
                    z.size = {c["_size"][0].get<double>(), c["_size"][1].get<double>()};
                    z.marginTopRight = {c["_marginTopRight"][0].get<double>(), c["_marginTopRight"][1].get<double>()};
                    z.marginBottomLeft = {c["_marginBottomLeft"][0].get<double>(), c["_marginBottomLeft"][1].get<double>()};
                    _zones.push_back(z);
                } else if (type == "ItemPart") {
                    _parts.push_back(static_cast<int>(i));
                }
            }
        for (auto& c : _objs[0].components) {
            // The references are kept as texts and looked up only when the finished state is
            // drawn.
            for (auto& h : c.value("_hideObjects", Json::array())) _hide.push_back(h.get<std::string>());
            for (auto& h : c.value("_showObjects", Json::array())) _show.push_back(h.get<std::string>());
        }
        _ok = true;
    }
    bool Ok() const { return _ok; }

    // Outlines leaves the parts out, Scattered moves them into the zones, and Finished applies the
    // hide and show lists and raises the parts to the FinishItem layer. Assembled draws the
    // template as it stands.
    enum class Mode { Assembled, Outlines, Scattered, Finished };

    Image Render(Mode mode, int width, int height) {
        Screen s{width, height};
        Image img = Background(s);
        // A fresh copy of the flags for each call, so that the finished state does not leak into
        // later pictures.
        std::vector<bool> active(_objs.size());
        for (size_t i = 0; i < _objs.size(); ++i) active[i] = _objs[i].active;
        if (mode == Mode::Finished) {
            // Hiding comes before showing, so an object named in both lists ends up visible.
            for (auto& p : _hide) SetActive(active, p, false);
            for (auto& p : _show) SetActive(active, p, true);
        }
        std::map<int, Placement> placed;
        std::vector<ZoneRect> rects;
        // Worked out for each picture, because the areas depend on the width of the view.
        for (auto& z : _zones) rects.push_back(ZoneArea(z, s.halfW()));
        if (mode == Mode::Scattered) {
            std::vector<std::pair<int, Point>> sizes;
            // A part takes its size from the sprite on its own object; without a loaded one it is
            // not scattered.
            for (int p : _parts) {
                for (auto& r : _renderers)
                    if (r.obj == p && r.sprite)
                        sizes.push_back({p, {r.sprite->img.width / r.sprite->ppu, r.sprite->img.height / r.sprite->ppu}});
            }
            placed = Scatter(sizes, rects, 7);
            // Drawn before the sprites, so the areas lie beneath the parts.
            for (auto& r : rects) StrokeRect(img, s, r, {0.9, 0.45, 0.2, 0.9});
        }
        struct D {
            int layer, order;
            size_t seq;
            const Renderer* r;
        };
        std::vector<D> list;
        for (size_t k = 0; k < _renderers.size(); ++k) {
            const Renderer& r = _renderers[k];
            if (!r.sprite || !ActiveInHierarchy(active, r.obj)) continue;
            bool isPart = std::count(_parts.begin(), _parts.end(), r.obj) > 0;
            if (mode == Mode::Outlines && isPart) continue;
            std::string layer = isPart && mode == Mode::Finished ? "FinishItem" : r.layer;
            list.push_back({LayerIndex(layer), r.order, k, &r});
        }
        // The sort is stable, so renderers with equal layer and order keep the template's order.
        std::stable_sort(list.begin(), list.end(), [](const D& a, const D& b) {
            return a.layer != b.layer ? a.layer < b.layer : a.order < b.order;
        });
        for (auto& d : list) {
            const Renderer& r = *d.r;
            Point at = _objs[r.obj].world;
            double scale = 1;
            // `placed` is filled in Scattered mode only; otherwise each object keeps its template
            // position.
            if (auto it = placed.find(r.obj); it != placed.end()) {
                at = it->second.pos;
                scale = it->second.scale;
            }
            if (r.tiled)
                DrawTiled(img, s, *r.sprite, at, r.sizeW, r.sizeH, r.acrossScreen);
            else
                DrawSprite(img, s, *r.sprite, at, scale);
        }
        // Comes last so that it tints whatever reaches into the strip at the top of the view.
        Banner(img, s);
        return img;
    }

private:
    void SetActive(std::vector<bool>& active, const std::string& ref, bool on) {
        auto it = _index.find(ref.substr(0, ref.find(':')));
        if (it == _index.end()) {
            _store.Problem(_name + ": the finishing animation names '" + ref + "', which is not in the template");
            return;
        }
        active[it->second] = on;
    }
    bool ActiveInHierarchy(const std::vector<bool>& active, int i) const {
        // Climbs to the root, whose parent is -1. One inactive ancestor is enough to hide the
        // object.
        for (; i >= 0; i = _objs[i].parent)
            if (!active[i]) return false;
        return true;
    }

    // Held by reference, so the reader must outlive the preview.
    StoreReader& _store;
    std::string _name;
    bool _ok = false;
    std::vector<Obj> _objs;
    std::map<std::string, int> _index;
    std::vector<Renderer> _renderers;
    std::vector<ZoneSource> _zones;
    std::vector<int> _parts;
    std::vector<std::string> _hide, _show;
};

// Sprites side by side on a chequered ground, each with a red dot at its pivot; with no fixed
// scale, every sprite is scaled so that its larger side is about 220 pixels.
Image Sheet(const std::vector<Loaded>& sprites, double fixedScale) {
    int pad = 16, x = pad, rowH = 0, width = 1400, y = pad;
    std::vector<std::array<int, 2>> at;
    std::vector<double> scales;
    for (auto& s : sprites) {
        // A side of 440 pixels gives 0.5. The limits keep tiny pictures from growing more than
        // four times and huge ones from shrinking below a quarter: 20 pixels would give 11 and
        // gets 4.
        double k = fixedScale > 0 ? fixedScale
                                  : std::clamp(220.0 / std::max(s.img.width, s.img.height), 0.25, 4.0);
        // No sprite may be wider than a row, which has 1400 - 32 = 1368 pixels: one of 2736 is
        // halved even when the scale is fixed at 1.
        k = std::min(k, (width - 2.0 * pad) / s.img.width);
        int w = static_cast<int>(s.img.width * k), h = static_cast<int>(s.img.height * k);
        // Starts a new row when the sprite does not fit, but not in a row that is still empty.
        if (x + w + pad > width && x > pad) {
            x = pad;
            y += rowH + pad;
            rowH = 0;
        }
        at.push_back({x, y});
        scales.push_back(k);
        x += w + pad;
        rowH = std::max(rowH, h);
    }
    // The height is known only after all sprites have a place, hence the separate drawing loop
    // below.
    Image img(width, y + rowH + pad);
    for (int j = 0; j < img.height; ++j)
        for (int i = 0; i < img.width; ++i) {
            bool dark = ((i / 16) + (j / 16)) % 2;
            uint32_t g = dark ? 0x8C : 0xA8;
            // Opaque grey with a little more blue. The larger value, 0xA8 + 0x18 = 0xC0, still
            // fits in its byte and does not spill into green.
            img.px[static_cast<size_t>(j) * img.width + i] = 0xFF000000u | (g << 16) | (g << 8) | (g + 0x18);
        }
    for (size_t k = 0; k < sprites.size(); ++k) {
        const Loaded& s = sprites[k];
        double sc = scales[k];
        DrawScaled(img, s.img, at[k][0], at[k][1], sc);
        std::vector<Shape> dot(1);
        double px = at[k][0] + s.pivotX * s.img.width * sc, py = at[k][1] + (1 - s.pivotY) * s.img.height * sc;
        // The view has y pointing up and its origin at the image's top left, one pixel a unit, so
        // the row is passed as a negative y.
        dot[0].outline = CircleOutline(px, -py, 3);
        dot[0].fill = {Paint::Kind::Solid, {1, 0, 0, 1}, {}, {}};
        DrawShapes(img, View{0, 0, 1}, dot);
    }
    return img;
}

}  // namespace

// Items are listed from the sources, so one that never reached the store shows up as a problem.
// Returns the number of problems, 0 when there were none.
int WritePreviews(const std::string& assetsDir, const std::string& storeDir, const std::string& outDir) {
    StoreReader store(storeDir);
    fs::create_directories(outDir);
    fs::path items = fs::path(assetsDir) / "items";
    std::map<std::string, std::vector<std::string>> packs;
    if (fs::exists(items))
        for (auto& packDir : fs::directory_iterator(items))
            if (packDir.is_directory())
                for (auto& f : fs::directory_iterator(packDir.path()))
                    if (f.path().extension() == ".json")
                        packs[packDir.path().filename().string()].push_back(f.path().stem().string());
    // A picture that cannot be saved is counted, and the rest are still written.
    auto save = [&](const Image& img, const std::string& name) {
        try {
            SavePng(img, (fs::path(outDir) / name).string());
        } catch (const ArtError& e) {
            store.Problem(e.what());
        }
    };
    for (auto& [pack, keys] : packs) {
        std::sort(keys.begin(), keys.end());
        for (auto& key : keys) {
            ItemPreview p(store, pack, key);
            // The constructor has already reported the missing template.
            if (!p.Ok()) continue;
            std::string base = pack + "_" + key + "_";
            save(p.Render(ItemPreview::Mode::Assembled, 1280, 720), base + "1_assembled.png");
            save(p.Render(ItemPreview::Mode::Outlines, 1280, 720), base + "2_outlines.png");
            save(p.Render(ItemPreview::Mode::Scattered, 1280, 720), base + "3_scattered.png");
            // A narrower format makes the areas smaller, which shows how far the parts have to
            // shrink there.
            save(p.Render(ItemPreview::Mode::Scattered, 1024, 768), base + "4_scattered_4x3.png");
            save(p.Render(ItemPreview::Mode::Finished, 1280, 720), base + "5_finished.png");
        }
        // The pack's icon atlas, sprite by sprite, as the item menu reads it.
        if (auto atlas = store.JsonAt("Sprites/ItemsIcons/" + pack)) {
            const Image* tex = store.Texture("Sprites/ItemsIcons/" + pack);
            std::vector<Loaded> icons;
            for (auto& s : (*atlas)["sprites"]) {
                auto r = s["rect"];
                if (tex) icons.push_back({tex->Crop(r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>()), 0.5, 0.5, 100});
            }
            // Drawn one to one, each with its dot in the middle, as the atlas pivots are not read
            // here.
            save(Sheet(icons, 1), pack + "_icons.png");
        } else {
            store.Problem(pack + ": no icon atlas");
        }
    }
    // Every other picture, at its pixel size.
    std::vector<Loaded> pics;
    // As an end iterator, the default one makes the loop empty when there is no pictures folder.
    for (auto& f : fs::exists(fs::path(assetsDir) / "pictures") ? fs::recursive_directory_iterator(fs::path(assetsDir) / "pictures")
                                                                 : fs::recursive_directory_iterator()) {
        if (f.path().extension() != ".json") continue;
        try {
            // The sources are parsed again only to learn the output paths. Members of an atlas are
            // skipped, as they have no file of their own.
            for (auto& p : ParsePictures(ReadJsonFile(f.path().string()), f.path().string()))
                if (p.atlas.empty())
                    if (auto s = store.Sprite(p.output)) pics.push_back(*s);
        } catch (const ArtError& e) {
            store.Problem(e.what());
        }
    }
    // Tallest first, so that pictures of similar height share a row and little space is wasted.
    std::sort(pics.begin(), pics.end(), [](const Loaded& a, const Loaded& b) { return a.img.height > b.img.height; });
    // The 0 lets Sheet choose a scale for each picture.
    if (!pics.empty()) save(Sheet(pics, 0), "pictures.png");
    return store.problems;
}

}  // namespace art
