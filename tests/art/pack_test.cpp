// The shipped art, drawn from assets/art and read back the way the game reads it: templates,
// sprite files and atlases through the engine's resource store, colliders through the
// engine's own hit test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/resource_store.h"
#include "engine/data/template.h"
#include "engine/input/collider.h"
#include "engine/render/render_module.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/testing/test_runner.h"
#include "tools/art/item.h"
#include "tools/art/pipeline.h"

namespace {

using art::Json;

// Heights in world units from the middle of the screen. Scatter areas may rise only to 5.4, which
// leaves the top strip up to 6.4 free. The half-width is not fixed, as it follows from the shape
// of the screen.
constexpr double kHalfHeight = 6.4, kBannerBottom = 5.4;

// Holds the whole drawn art. The build runs once for the suite, while the store is filled again
// for each test. The json and images maps are keyed by output path with its extension, and images
// points into the build result, which therefore has to outlive the fixture objects.
class Pack : public ::testing::Test {
protected:
    static void SetUpTestSuite() { built = new art::BuildResult(art::BuildAll(CONSTRUCTOR_ART_SOURCES)); }
    static void TearDownTestSuite() {
        delete built;
        built = nullptr;
    }

    void SetUp() override {
        engine::Log::SetStderr(false);  // the game's own components are not in this test
        engine::InstallRenderModule();
        engine::RegisterAnimationAssets();
        engine::RegisterAnimatorComponents();
        engine::RegisterParticleComponents();
        std::vector<const art::OutputFile*> files;
        // Only pointers are sorted, so the build result keeps its own order and no picture is
        // copied.
        for (auto& f : built->files) files.push_back(&f);
        // In the manifest's order, so a path's entries come as the game sees them.
        std::sort(files.begin(), files.end(), [](auto* a, auto* b) { return a->path < b->path; });
        for (auto* f : files) {
            // The store takes path and kind separately: Prefabs/ships/0.json is mounted as
            // Prefabs/ships/0 of kind json.
            size_t dot = f->path.rfind('.');
            std::string kind = f->path.substr(dot + 1);
            // Pictures are encoded as PNG here so that the engine has to decode them as it would a
            // shipped file.
            engine::ResourceStore::Mount(f->path.substr(0, dot), kind, f->image ? art::EncodePng(*f->image) : f->text);
            // Text outputs are parsed as well, so one that is not valid JSON throws here and fails
            // the test before its body starts.
            if (!f->image) json[f->path] = Json::parse(f->text);
            else images[f->path] = &*f->image;
        }
    }

    // Throws if the template was not built. The reference stays valid as long as the fixture does.
    const Json& Tpl(const std::string& pack, const std::string& key) { return json.at("Prefabs/" + pack + "/" + key + ".json"); }
    // Builds an item's live object from its template. A template that does not load is reported as
    // a failure and gives null, so callers must check before going on.
    engine::SceneObject* Make(const std::string& pack, const std::string& key) {
        auto tpl = engine::ResourceStore::Load<engine::Template>("Prefabs/" + pack + "/" + key);
        EXPECT_TRUE(tpl) << pack << "/" << key;
        return tpl ? engine::Instantiate(*tpl) : nullptr;
    }
    // An empty path means the root itself, as in the references of the templates. A path that
    // leads nowhere gives null.
    static engine::SceneObject* At(engine::SceneObject* root, const std::string& path) {
        if (path.empty()) return root;
        engine::Transform* t = root->GetTransform().Find(path);
        return t ? &t->GetSceneObject() : nullptr;
    }

    static art::BuildResult* built;
    engine::TestRunner runner;
    std::map<std::string, Json> json;
    std::map<std::string, const art::Image*> images;
};
art::BuildResult* Pack::built = nullptr;

// Every object of a template by path, with the types of its components.
void CollectTypes(const Json& node, const std::string& path, std::map<std::string, std::set<std::string>>& out) {
    auto& types = out[path];
    // Added by hand because a template does not list it among the components, yet a reference may
    // ask for it.
    types.insert("Transform");
    for (auto& c : node["components"]) types.insert(c["type"].get<std::string>());
    for (auto& c : node["children"]) {
        std::string n = c["name"];
        // Paths are relative to the root, whose own path is empty: a child is Parts, its child
        // Parts/part0. Siblings with the same name fall together into one entry.
        CollectTypes(c, path.empty() ? n : path + "/" + n, out);
    }
}

// Calls fn for every string under a field whose name says it refers to an object.
void ForEachReference(const Json& v, const std::function<void(const std::string&, const std::string&)>& fn,
                      const std::string& field = "") {
    static const std::set<std::string> refs = {"_parts", "_zones", "_emptyImg", "_finishZoneContent",
                                               "_focusController", "_sprite", "_dragPart", "_focusObject",
                                               "_hideObjects", "_showObjects", "_animator", "_cloud", "_bg",
                                               "_particles", "_collider", "_stars"};
    if (v.is_object()) {
        // Descending into an object passes on the name of the field just entered.
        for (auto it = v.begin(); it != v.end(); ++it) ForEachReference(it.value(), fn, it.key());
    } else if (v.is_array()) {
        // Elements of an array keep the array's field name, so the strings in a list such as
        // _parts are found too.
        for (auto& e : v) ForEachReference(e, fn, field);
    } else if (v.is_string() && refs.count(field)) {
        fn(field, v.get<std::string>());
    }
}

// Shoelace sum over the edges, closing from the last point to the first. The sign gives the
// direction: the unit square taken counter-clockwise with y up gives 1, and clockwise -1. Callers
// that add up several paths rely on this, as a hole wound the other way is subtracted.
double PolygonArea(const std::vector<engine::Vector2>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& u = p[i];
        const auto& w = p[(i + 1) % p.size()];
        a += double(u.x) * w.y - double(w.x) * u.y;
    }
    return a / 2;
}

// The corner with the smallest x and y, and the extent from there, in world units with y up.
struct ZoneArea {
    double x, y, w, h;
};
// The game's reading of a scatter area on a screen of the given half-width.
ZoneArea AreaOf(const Json& zoneNode, double halfWidth) {
    // The scatter settings must be the first component of the zone's object, since it is taken by
    // position and not by type.
    const Json& c = zoneNode["components"][0];
    double px = zoneNode["transform"]["position"][0], py = zoneNode["transform"]["position"][1];
    double dx = c["_direction"][0], dy = c["_direction"][1], sx = c["_size"][0], sy = c["_size"][1];
    double tr = c["_marginTopRight"][0], trY = c["_marginTopRight"][1];
    double bl = c["_marginBottomLeft"][0], blY = c["_marginBottomLeft"][1];
    // A size of zero means up to the edge of the screen. On a 4:3 screen the half-width is about
    // 8.53, so a zone at x = -5 becomes 3.53 wide.
    if (sx == 0) sx = halfWidth - std::abs(px);
    if (sy == 0) sy = kHalfHeight - std::abs(py);
    // A negative direction lets the area grow left or down from the position, so its corner is
    // moved back by the full size. The zone at -5 with direction -1 then starts at -8.53, before
    // margins. Both margins are taken off the extent, but only the bottom left one moves the
    // corner.
    return {px - (dx < 0 ? sx : 0) + bl, py - (dy < 0 ? sy : 0) + blY, sx * std::abs(dx) - tr - bl,
            sy * std::abs(dy) - trY - blY};
}

// Throws when the child is missing, so callers can use the result without a check and a broken
// template still fails the test.
const Json& ChildNamed(const Json& node, const std::string& name) {
    for (auto& c : node["children"])
        if (c["name"] == name) return c;
    throw std::runtime_error("no child " + name);
}

}  // namespace

TEST_F(Pack, TheShipsBuildCleanly) {
    // An error anywhere stops the build; warnings are held against the ships and their pictures.
    for (auto& e : built->errors) ADD_FAILURE() << e;
    for (auto& w : built->warnings)
        for (const char* mine : {"/items/ships/", "/pictures/effects/", "/pictures/balloons/", "/pictures/ui/hand.json"})
            if (w.find(mine) != std::string::npos) ADD_FAILURE() << "warning: " << w;
    std::vector<std::string> keys;
    for (auto& [pack, key] : built->items)
        if (pack == "ships") keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
    for (auto& key : keys) {
        // Counts everything under Parts, decor included, whereas the loop below counts only
        // objects with an ItemPart. The first number can therefore be larger than the second but
        // not smaller.
        size_t parts = ChildNamed(Tpl("ships", key)["root"], "Parts")["children"].size();
        size_t partObjects = 0;
        for (auto& p : ChildNamed(Tpl("ships", key)["root"], "Parts")["children"])
            for (auto& c : p["components"]) partObjects += c["type"] == "ItemPart";
        EXPECT_GE(partObjects, 4u) << key;
        EXPECT_LE(partObjects, 10u) << key;
        EXPECT_GE(parts, partObjects);
    }
}

TEST_F(Pack, EveryItemTemplateLoadsWithTheObjectsTheItemNeeds) {
    for (auto& [pack, key] : built->items) {
        SCOPED_TRACE(pack + "/" + key);
        const Json& root = Tpl(pack, key)["root"];
        std::map<std::string, std::set<std::string>> types;
        CollectTypes(root, "", types);
        for (const char* o : {"Silhouette", "Parts", "Zones", "FinishZones", "Decor"}) EXPECT_TRUE(types.count(o)) << o;
        // Every reference names an object of the template, with the component it asks for.
        ForEachReference(root, [&](const std::string& field, const std::string& ref) {
            // A reference is a path, optionally followed by a colon and a component type.
            // Parts/part0:SpriteRenderer asks for that component on that object, and without a
            // colon the object alone is enough.
            size_t colon = ref.find(':');
            std::string path = ref.substr(0, colon), type = colon == std::string::npos ? "" : ref.substr(colon + 1);
            auto it = types.find(path);
            // A fatal assertion inside the callback leaves only the callback, so the remaining
            // references are still looked at.
            ASSERT_NE(it, types.end()) << field << " -> " << ref;
            if (!type.empty()) {
                EXPECT_TRUE(it->second.count(type)) << field << " -> " << ref;
            }
        });
        const Json* item = nullptr;
        for (auto& c : root["components"])
            if (c["type"] == "ItemObj") item = &c;
        ASSERT_TRUE(item);
        size_t parts = (*item)["_parts"].size();
        // There must be at least one scatter zone more than there are parts: six parts need seven
        // zones.
        EXPECT_GE((*item)["_zones"].size(), parts + 1);
        EXPECT_EQ((*item)["_finishZonePref"], "Prefabs/FinishPartZone");
        EXPECT_TRUE(json.count("Prefabs/FinishPartZone.json"));

        // So far only the JSON was read. From here on the item is built by the engine, which shows
        // whether its sprites and colliders really load.
        engine::SceneObject* obj = Make(pack, key);
        ASSERT_TRUE(obj);
        for (size_t i = 0; i < parts; ++i) {
            engine::SceneObject* p = At(obj, "Parts/part" + std::to_string(i));
            ASSERT_TRUE(p) << i;
            auto* r = p->GetComponent<engine::SpriteRenderer>();
            ASSERT_TRUE(r && r->sprite && r->sprite->GetTexture()) << "part " << i << " has no sprite";
            EXPECT_EQ(r->sortingLayerName, "Default");
            // A part's index is also its drawing order, so later parts lie on top of earlier ones.
            EXPECT_EQ(r->sortingOrder, static_cast<int>(i));
            auto* col = p->GetComponent<engine::PolygonCollider2D>();
            ASSERT_TRUE(col);
            EXPECT_GE(col->PathCount(), 1);
        }
        auto* sil = At(obj, "Silhouette")->GetComponent<engine::SpriteRenderer>();
        ASSERT_TRUE(sil && sil->sprite);
        // Far below the parts, which start at 0, so the silhouette stays behind all of them.
        EXPECT_EQ(sil->sortingOrder, -100);
        EXPECT_EQ(At(obj, "Silhouette")->GetTransform().LocalPosition().x, 0);
        // Every picture the item shows, decor too, is in the store.
        for (auto* r : obj->GetComponentsInChildren<engine::SpriteRenderer>(true))
            EXPECT_TRUE(r->sprite) << r->GetSceneObject().Name();
    }
}

TEST_F(Pack, CollidersAgreeWithTheirSprites) {
    for (auto& [pack, key] : built->items) {
        engine::SceneObject* obj = Make(pack, key);
        ASSERT_TRUE(obj);
        for (engine::Transform* t : At(obj, "Parts")->GetTransform().Children()) {
            auto* col = t->GetSceneObject().GetComponent<engine::PolygonCollider2D>();
            if (!col) continue;  // decor hung under the parts
            SCOPED_TRACE(pack + "/" + key + " " + t->GetSceneObject().Name());
            auto sprite = t->GetSceneObject().GetComponent<engine::SpriteRenderer>()->sprite;
            const engine::Bitmap& tex = sprite->GetTexture()->GetImage();
            engine::Rect r = sprite->GetRect();
            int x0 = int(r.x), y0 = int(r.y), w = int(r.width), h = int(r.height);
            // Alpha within the sprite's own rectangle. Anything beyond counts as transparent, so a
            // neighbour in the same atlas cannot leak into the comparison, and a shape that
            // touches the border has its edge there.
            auto alpha = [&](int x, int y) -> int {
                if (x < 0 || y < 0 || x >= w || y >= h) return 0;
                return tex.Pixel(x0 + x, y0 + y)[3];
            };
            engine::Vector2 pv = sprite->Pivot();
            float ppu = sprite->PixelsPerUnit();
            // Turns picture pixels, y down, into the collider's units, y up with the origin at the
            // pivot. In a picture 100 high with its pivot at (50, 50) and 100 pixels per unit, the
            // point (75, 25) becomes (0.25, 0.25).
            auto local = [&](double x, double y) {
                return engine::Vector2{float((x - pv.x) / ppu), float((h - y - pv.y) / ppu)};
            };
            long opaque = 0, wrongIn = 0, wrongOut = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    opaque += alpha(x, y) > 127;
                    bool deepIn = true, deepOut = true;
                    for (int dy = -3; dy <= 3; ++dy)
                        for (int dx = -3; dx <= 3; ++dx) {
                            // Only a round neighbourhood of 3 pixels is looked at, not the corners
                            // of the square.
                            if (dx * dx + dy * dy > 9) continue;
                            int a = alpha(x + dx, y + dy);
                            // Simplifying may cut 1.5 pixels into the shape: look further in.
                            if (dx * dx + dy * dy <= 8) deepIn &= a > 127;
                            // A single pixel that is not fully transparent is enough to rule out
                            // deep outside, so pixels along a soft edge are judged neither way.
                            deepOut &= a == 0;
                        }
                    bool in = engine::PointInPaths(col->Paths(), local(x + 0.5, y + 0.5));
                    wrongIn += deepIn && !in;
                    wrongOut += deepOut && in;
                }
            EXPECT_EQ(wrongIn, 0) << "opaque pixels the collider misses";
            EXPECT_EQ(wrongOut, 0) << "transparent pixels the collider takes";
            double area = 0;
            for (auto& p : col->Paths()) area += PolygonArea(p);
            // The summed area, with holes subtracted, is brought back from units to pixels by the
            // square of the scale and may differ from the number of opaque pixels by 3 percent.
            EXPECT_NEAR(std::abs(area) * ppu * ppu, double(opaque), opaque * 0.03);
            // A part's middle takes a tap wherever the part is solid there.
            bool solidMiddle = true;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) solidMiddle &= alpha(w / 2 + dx, h / 2 + dy) > 127;
            // A part with a hole or a gap in the middle is left out, because a tap there need not
            // hit it.
            if (solidMiddle) {
                EXPECT_TRUE(engine::PointInPaths(col->Paths(), local(w / 2.0, h / 2.0)));
            }
        }
    }
}

TEST_F(Pack, PartsSharingAnIdShareTheirOutline) {
    int pairs = 0;
    for (auto& [pack, key] : built->items) {
        const Json& parts = ChildNamed(Tpl(pack, key)["root"], "Parts")["children"];
        // Groups the parts by id. Parts with the same id are treated as interchangeable in this
        // item.
        std::map<int, std::vector<const Json*>> byId;
        for (auto& p : parts)
            for (auto& c : p["components"])
                if (c["type"] == "ItemPart") byId[c["_id"].get<int>()].push_back(&p);
        for (auto& [id, list] : byId) {
            if (list.size() < 2) continue;
            ++pairs;
            SCOPED_TRACE(pack + "/" + key + " id " + std::to_string(id));
            auto spriteOf = [&](const Json* p) {
                for (auto& c : (*p)["components"])
                    if (c["type"] == "SpriteRenderer")
                        return engine::ResourceStore::Load<engine::Sprite>(c["sprite"].get<std::string>());
                // Spelled out so that both returns of the lambda have the same type. The null
                // pointer is caught by the assertion on both sprites below.
                return std::shared_ptr<engine::Sprite>();
            };
            auto pathsOf = [&](const Json* p) {
                for (auto& c : (*p)["components"])
                    if (c["type"] == "PolygonCollider2D") return c["paths"];
                return Json();
            };
            auto a = spriteOf(list[0]);
            Json pa = pathsOf(list[0]);
            auto toPaths = [](const Json& j) {
                std::vector<std::vector<engine::Vector2>> out;
                for (auto& p : j) {
                    out.emplace_back();
                    for (auto& pt : p) out.back().push_back({pt[0].get<float>(), pt[1].get<float>()});
                }
                return out;
            };
            // Comparing each further part with the first is enough to tie the whole group
            // together.
            for (size_t k = 1; k < list.size(); ++k) {
                auto b = spriteOf(list[k]);
                ASSERT_TRUE(a && b);
                EXPECT_NEAR(a->GetRect().width, b->GetRect().width, 1);
                // Sizes in pixels may differ by one, which rounding to whole pixels can cause.
                EXPECT_NEAR(a->GetRect().height, b->GetRect().height, 1);
                // Each fits the other's target outline: the colliders cover the same ground.
                auto ca = toPaths(pa), cb = toPaths(pathsOf(list[k]));
                int differ = 0, total = 0;
                engine::Vector2 size = a->WorldSize();
                // Samples both colliders on a grid of 0.02 units across the first sprite's size,
                // centred on the origin. A sprite one unit wide gets about 50 columns.
                for (float y = -size.y / 2; y <= size.y / 2; y += 0.02f)
                    for (float x = -size.x / 2; x <= size.x / 2; x += 0.02f) {
                        bool ia = engine::PointInPaths(ca, {x, y}), ib = engine::PointInPaths(cb, {x, y});
                        // Total counts points covered by at least one outline and differ those
                        // covered by just one of them. Two empty outlines fail as well, because 0
                        // is not less than 0.
                        total += ia || ib;
                        differ += ia != ib;
                    }
                EXPECT_LT(differ, total * 0.03) << "the outlines differ";
            }
        }
    }
    // Without this the test would pass on a build in which no id is shared and nothing was
    // compared.
    EXPECT_GE(pairs, 1) << "the pack has no interchangeable parts";
}

TEST_F(Pack, AtlasAndSpriteRectanglesLieInsideTheirTextures) {
    for (auto& [file, doc] : json) {
        std::string type = doc.value("$type", "");
        if (type != "SpriteAtlas" && type != "Sprite") continue;
        SCOPED_TRACE(file);
        // Keeps the final slash, since the texture is named relative to the folder of the file
        // that uses it: Sprites/UI/hand.json looks in Sprites/UI/.
        std::string folder = file.substr(0, file.rfind('/') + 1);
        auto it = images.find(folder + doc["texture"].get<std::string>());
        ASSERT_NE(it, images.end()) << "missing texture";
        int tw = it->second->width, th = it->second->height;
        // A single sprite is treated as an atlas with one entry, so the same loop serves both
        // kinds.
        std::vector<Json> sprites = type == "Sprite" ? std::vector<Json>{doc} : std::vector<Json>(doc["sprites"].begin(), doc["sprites"].end());
        std::vector<std::array<int, 4>> rects;
        for (auto& s : sprites) {
            int x = s["rect"][0], y = s["rect"][1], w = s["rect"][2], h = s["rect"][3];
            EXPECT_GT(w, 0);
            EXPECT_GT(h, 0);
            EXPECT_GE(x, 0);
            EXPECT_GE(y, 0);
            EXPECT_LE(x + w, tw) << s["name"];
            EXPECT_LE(y + h, th) << s["name"];
            // Compares with the rectangles already accepted, which covers each pair once.
            // Rectangles that merely touch are fine: one from 0 to 10 and one starting at 10 do
            // not overlap, because the comparisons are strict.
            for (auto& o : rects)
                EXPECT_FALSE(x < o[0] + o[2] && o[0] < x + w && y < o[1] + o[3] && o[1] < y + h) << s["name"] << " overlaps";
            rects.push_back({x, y, w, h});
        }
    }
    // The item menu's icons: one per item, named by the item, in item order.
    const Json& icons = json.at("Sprites/ItemsIcons/ships.json");
    std::vector<std::string> names;
    for (auto& s : icons["sprites"]) {
        names.push_back(s["name"]);
        EXPECT_EQ(s["rect"][2], art::kIconSize);
        EXPECT_EQ(s["rect"][3], art::kIconSize);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"0_icon", "1_icon", "2_icon", "3_icon", "4_icon", "5_icon"}));
    // The JSON being right is not enough, as the engine must also be able to load it as an atlas.
    EXPECT_TRUE(engine::ResourceStore::Load<engine::SpriteAtlas>("Sprites/ItemsIcons/ships"));
}

TEST_F(Pack, FinishingAnimationsNameObjectsOfTheirItem) {
    static const std::set<std::string> anims = {"DefaultAnim", "ShipAnim", "BoatAnim", "BalloonAnim", "HandGliderAnim", "MoveBgAnim"};
    for (auto& [pack, key] : built->items) {
        SCOPED_TRACE(pack + "/" + key);
        const Json& root = Tpl(pack, key)["root"];
        engine::SceneObject* obj = Make(pack, key);
        ASSERT_TRUE(obj);
        int found = 0;
        for (auto& c : root["components"]) {
            // Other components of the root are passed over, so the count below covers finishing
            // animations alone.
            if (!anims.count(c["type"])) continue;
            ++found;
            // Before the end the objects to show are hidden and those to hide are shown.
            for (auto& s : c.value("_showObjects", Json::array())) {
                engine::SceneObject* o = At(obj, s.get<std::string>());
                ASSERT_TRUE(o) << s;
                EXPECT_FALSE(o->ActiveSelf()) << s;
            }
            for (auto& s : c.value("_hideObjects", Json::array())) {
                engine::SceneObject* o = At(obj, s.get<std::string>());
                ASSERT_TRUE(o) << s;
                EXPECT_TRUE(o->ActiveSelf()) << s;
            }
        }
        // Exactly one: an item without a finishing animation fails, and so does one with two.
        EXPECT_EQ(found, 1);
        for (auto* a : obj->GetComponentsInChildren<engine::Animator>(true)) {
            ASSERT_TRUE(a->controller) << "animator without its controller";
            // Curve paths start at the animator's own object and not at the item's root, so the
            // search begins there. An empty path means that object itself.
            for (auto& st : a->controller->states)
                for (auto& cv : st.Clip().curves)
                    EXPECT_TRUE(At(&a->GetSceneObject(), cv.path)) << cv.path;
        }
    }
}

TEST_F(Pack, ScatterAreasLeaveThePictureClearOnEveryScreen) {
    for (auto& [pack, key] : built->items) {
        SCOPED_TRACE(pack + "/" + key);
        const Json& root = Tpl(pack, key)["root"];
        // The picture's box: the outline sprite standing at the item's origin.
        auto sil = engine::ResourceStore::Load<engine::Sprite>(ChildNamed(root, "Silhouette")["components"][0]["sprite"].get<std::string>());
        ASSERT_TRUE(sil);
        engine::Vector2 size = sil->WorldSize(), pv = sil->PivotNormalized();
        // The picture's box follows from its size and normalised pivot: 4 x 3 units with the pivot
        // in the middle reach from -2 to 2 and from -1.5 to 1.5.
        double px0 = -pv.x * size.x, py0 = -pv.y * size.y, px1 = px0 + size.x, py1 = py0 + size.y;
        const Json& zones = ChildNamed(root, "Zones")["children"];
        // Half-widths of about 8.53, 11.38 and 13.87 units for screens of 4:3, 16:9 and 19.5:9.
        // The height is the same on all of them, so only zones that reach to the side edge change.
        for (double half : {kHalfHeight * 4 / 3, kHalfHeight * 16 / 9, kHalfHeight * 19.5 / 9}) {
            for (auto& z : zones) {
                ZoneArea a = AreaOf(z, half);
                EXPECT_GE(a.x, -half);
                EXPECT_LE(a.x + a.w, half + 1e-6);
                EXPECT_GE(a.y, -kHalfHeight);
                // The upper limit is the banner's lower edge and not the top of the screen. The
                // tiny allowance is for rounding.
                EXPECT_LE(a.y + a.h, kBannerBottom + 1e-6);
                // Side columns stay wide on narrow screens; the cells of the row below need not.
                bool side = z["components"][0]["_size"][0] == 0;
                EXPECT_GE(a.w, side ? 2.5 - 1e-6 : 2.0) << "at half-width " << half;
                EXPECT_GE(a.h, 2.0);
                EXPECT_LE(a.h, 3.0);
                EXPECT_FALSE(a.x < px1 && px0 < a.x + a.w && a.y < py1 && py0 < a.y + a.h) << "covers the picture";
            }
        }
    }
}

TEST_F(Pack, PicturesStandOnTheirPivots) {
    // Takes a point measured from the sprite's lower left corner, as the pivot is, and turns it
    // into a texture row counted from the top.
    auto opaqueAt = [](const engine::Sprite& s, double px, double py) {
        const engine::Bitmap& b = s.GetTexture()->GetImage();
        engine::Rect r = s.GetRect();
        int x = int(r.x + px), y = int(r.y + r.height - py);
        return b.Pixel(x, y)[3];
    };
    for (int k = 0; k < 4; ++k) {
        auto s = engine::ResourceStore::Load<engine::Sprite>("Sprites/Balloons/balloon" + std::to_string(k));
        ASSERT_TRUE(s);
        engine::Vector2 p = s->Pivot();
        // The pivot is inside the round body, which rises well above it; the string hangs below.
        EXPECT_GT(opaqueAt(*s, p.x, p.y), 250);
        EXPECT_GT(opaqueAt(*s, p.x, p.y + 60), 250);
        // Counts the solid pixels in one row, which tells the wide body from the thin string.
        auto rowCount = [&](double py) {
            int n = 0;
            for (int x = 0; x < int(s->GetRect().width); ++x) n += opaqueAt(*s, x, py) > 127;
            return n;
        };
        EXPECT_GT(rowCount(p.y), 100);
        // At 120 pixels below the pivot only the string may be left, so fewer than ten pixels are
        // solid.
        EXPECT_LT(rowCount(p.y - 120), 10);
    }
    // The hand points with its fingertip: nothing of it lies above the pivot.
    auto hand = engine::ResourceStore::Load<engine::Sprite>("Sprites/UI/hand");
    ASSERT_TRUE(hand);
    engine::Vector2 tip = hand->Pivot();
    const engine::Bitmap& b = hand->GetTexture()->GetImage();
    // Starts at the height as a mark for nothing found yet. The break leaves only the inner loop,
    // and the outer one then stops because the mark has changed.
    int topmost = b.height;
    for (int y = 0; y < b.height && topmost == b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.Pixel(x, y)[3] > 127) {
                topmost = y;
                break;
            }
    // The pivot is measured from below and the row from above, hence the subtraction. The
    // fingertip may be 8 pixels off.
    EXPECT_NEAR(b.height - tip.y, topmost, 8);
    EXPECT_GT(opaqueAt(*hand, tip.x, tip.y - 10), 200);
    // The target outline's stars: a star sprite in the effects layer, off until a part lands.
    auto tpl = engine::ResourceStore::Load<engine::Template>("Prefabs/FinishPartZone");
    ASSERT_TRUE(tpl);
    engine::SceneObject* zone = engine::Instantiate(*tpl);
    ASSERT_TRUE(zone);
    engine::SceneObject* stars = At(zone, "Stars");
    ASSERT_TRUE(stars);
    // An effect that was on from the start would show its stars before any part had landed.
    EXPECT_FALSE(stars->ActiveSelf());
    auto* ps = stars->GetComponent<engine::ParticleSystem>();
    ASSERT_TRUE(ps);
    ASSERT_TRUE(ps->sprite);
    EXPECT_EQ(ps->sprite->GetRect().width, ps->sprite->GetRect().height);
    EXPECT_EQ(ps->sortingLayerName, "Effects");
    // The size is asserted before the first burst is read, since indexing an empty list would be
    // undefined.
    ASSERT_EQ(ps->bursts.size(), 1u);
    EXPECT_EQ(ps->bursts[0].count, 14);
}
