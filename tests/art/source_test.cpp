/*
 * Checks the art builder from its source text to the files it writes: path parsing, items,
 * pictures, scatter areas and the output store. PathError and BuildError turn an ArtError into its
 * text, so tables of faults can search it for a phrase. Item cases start from the small valid
 * kItem and change it; Child and Component then pick nodes out of the built template. Tests that
 * need files work in a temporary folder named after the process id, which they remove themselves.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tools/art/item.h"
#include "tools/art/pipeline.h"
#include "tools/art/source.h"
#include "engine/art/zones.h"

using namespace art;
namespace fs = std::filesystem;

namespace {

using K = Segment::Kind;

// An empty result means the text parsed. Since the expected phrases are not empty, a fault that
// goes unnoticed fails the search as well.
std::string PathError(const std::string& text) {
    try {
        ParsePath(text);
    } catch (const ArtError& e) {
        return e.what();
    }
    return "";
}

// Valid as it stands. The cases reach into it by index: part 0 is the hull with id 1, part 1 the
// sail with id 2.
const char* kItem = R"({
  "parts": [
    {"name": "hull", "id": 1, "shapes": [{"rect": [-2, -1, 4, 1.2], "fill": "#FF0000"}]},
    {"name": "sail", "id": 2, "shapes": [{"polygon": [[0, 0.3], [0, 2.5], [1.8, 0.3]], "fill": "#FFFFFF"}]}
  ]})";

// Builds an item from a source text; the error's text, or "" when it built.
std::string BuildError(const Json& doc, BuiltItem* out = nullptr, const PictureIndex& pics = {}) {
    try {
        // The source is passed as a document, so the path serves to name it in messages, while "t"
        // and "x" end up in output paths such as Animations/Items/t/x.
        BuiltItem b = BuildItem(ParseItem(doc, "items/t/x.json", "t", "x"), pics);
        if (out) *out = std::move(b);
    } catch (const ArtError& e) {
        return e.what();
    }
    return "";
}

// Parsed afresh on each call, so a change made by one case cannot reach the next.
Json Item() { return Json::parse(kItem); }

// Looks at direct children and returns the first match, or null. The pointer leads into node, so
// node must outlive it.
const Json* Child(const Json& node, const std::string& name) {
    for (auto& c : node["children"])
        if (c["name"] == name) return &c;
    return nullptr;
}
const Json* Component(const Json& node, const std::string& type) {
    for (auto& c : node["components"])
        if (c["type"] == type) return &c;
    return nullptr;
}

}  // namespace

TEST(PathText, CommandsBecomeSegments) {
    // H and V carry over the other coordinate: from (2, 0), H 3 leads to (3, 0) and V 1 to (3, 1).
    Outline o = ParsePath("M 0 0 L 2 0 H 3 V 1 C 3 2, 2 3, 1 3 Q 0 3 0 2 Z");
    std::vector<K> kinds;
    for (auto& s : o) kinds.push_back(s.kind);
    EXPECT_EQ(kinds, (std::vector<K>{K::Move, K::Line, K::Line, K::Line, K::Cubic, K::Cubic, K::Close}));
    EXPECT_DOUBLE_EQ(o[2].p[0].x, 3);
    EXPECT_DOUBLE_EQ(o[2].p[0].y, 0);
    EXPECT_DOUBLE_EQ(o[3].p[0].x, 3);
    EXPECT_DOUBLE_EQ(o[3].p[0].y, 1);
    EXPECT_DOUBLE_EQ(o[4].p[2].x, 1);
    // The quadratic from (1, 3) over (0, 3) to (0, 2), as the same cubic.
    EXPECT_NEAR(o[5].p[0].x, 1.0 / 3, 1e-12);
    // Each control point of the cubic lies two thirds of the way from an end to the quadratic's
    // one: from (1, 3) that gives (1/3, 3), from (0, 2) it gives (0, 2 + 2/3).
    EXPECT_NEAR(o[5].p[0].y, 3, 1e-12);
    EXPECT_NEAR(o[5].p[1].x, 0, 1e-12);
    EXPECT_NEAR(o[5].p[1].y, 2 + 2.0 / 3, 1e-12);

    // A sign can begin a number without a space, and 2e-1 is 0.2. Further pairs after the first
    // one of an M count as lines, hence three segments.
    Outline implicit = ParsePath("M-1.5,2e-1 3 .5 +4 -1");
    ASSERT_EQ(implicit.size(), 3u);
    EXPECT_EQ(implicit[1].kind, K::Line);
    EXPECT_DOUBLE_EQ(implicit[0].p[0].y, 0.2);
    EXPECT_DOUBLE_EQ(implicit[1].p[0].y, 0.5);
    EXPECT_DOUBLE_EQ(implicit[2].p[0].x, 4);
}

TEST(PathText, FaultsAreNamedWithTheirPlace) {
    struct Case {
        const char *text, *says;
    };
    // Characters are counted from 1: in "M 0 0 X 1 1" the X has index 6 and is reported at 7.
    // 1e999 is too large for a double and is refused like a missing number.
    for (Case c : {Case{"", "the path is empty"}, Case{"   ", "the path is empty"},
                   Case{"L 1 1", "a path begins with 'M'"}, Case{"1 1", "a path begins with 'M'"},
                   Case{"M 1", "expected a number after 'M', the path ends"},
                   Case{"M 0 0 X 1 1", "unknown command 'X' at character 7"},
                   Case{"M 0 0 l 1 1", "relative command 'l' is not supported"},
                   Case{"M 0 0 C 1 2 3 4 5", "expected a number after 'C', the path ends"},
                   Case{"M 0 0 L 1 abc", "expected a number after 'L' at character 11"},
                   Case{"M 0 0 Z 1 1", "numbers after 'Z' need a command letter"},
                   Case{"M 0 0 L 1e999 0", "expected a number after 'L'"}}) {
        std::string e = PathError(c.text);
        EXPECT_NE(e.find(c.says), std::string::npos) << "'" << c.text << "' gave: " << e;
    }
}

TEST(ItemSources, ProblemsNameTheFileAndTheShape) {
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        const char* says;
    };
    // Each entry starts from a sound item and makes one fault, some by several edits: a shape
    // without fill must also lose its stroke to be invisible.
    std::vector<Case> cases = {
        {"bad path", [](Json& j) { j["parts"][1]["shapes"][0] = {{"path", "M 0 0 C 1 1 2"}, {"fill", "#FFFFFF"}}; },
         "items/t/x.json: part 'sail' shape 1: path: expected a number after 'C'"},
        {"bad colour", [](Json& j) { j["parts"][0]["shapes"][0]["fill"] = "#GG0000"; },
         "items/t/x.json: part 'hull' shape 1: colour '#GG0000' has a character that is not hexadecimal"},
        {"short colour", [](Json& j) { j["parts"][0]["shapes"][0]["fill"] = "#F00"; }, "is not #RRGGBB or #RRGGBBAA"},
        {"palette", [](Json& j) { j["parts"][0]["shapes"][0]["fill"] = "$hullRed"; }, "colour '$hullRed' is not in the palette"},
        {"typo", [](Json& j) { j["parts"][0]["shapes"][0]["fil"] = "#FF0000"; }, "part 'hull' shape 1: unknown member 'fil'"},
        {"two outlines", [](Json& j) { j["parts"][0]["shapes"][0]["circle"] = {0, 0, 1}; }, "a shape has exactly one of"},
        {"bad circle", [](Json& j) { j["parts"][0]["shapes"][0] = {{"circle", {0, 0}}, {"fill", "#FFFFFF"}}; },
         "\"circle\" ([cx, cy, r]) must be a list of 3 numbers"},
        {"invisible", [](Json& j) { j["parts"][0]["shapes"][0]["stroke"] = false; j["parts"][0]["shapes"][0].erase("fill"); },
         "part 'hull' shape 1: the shape has no fill and no stroke"},
        {"faint", [](Json& j) { j["parts"][0]["shapes"][0]["opacity"] = 0.3; j["parts"][0]["shapes"][0]["stroke"] = false; },
         "part 'hull': the part is too faint to take a tap"},
        {"no parts", [](Json& j) { j["parts"] = Json::array(); }, "an item needs \"parts\""},
        {"no id", [](Json& j) { j["parts"][0].erase("id"); }, "part 'hull': \"id\" must be a whole number"},
        {"twice", [](Json& j) { j["parts"][1]["name"] = "hull"; }, "part 'hull': another part or decor has this name"},
        {"bad name", [](Json& j) { j["parts"][1]["name"] = "main sail"; }, "may hold only letters, digits"},
        {"like", [](Json& j) { j["parts"][1] = {{"name", "b"}, {"id", 2}, {"like", "mast"}}; }, "no earlier part is named 'mast'"},
        {"same id, other shape", [](Json& j) { j["parts"][1]["id"] = 1; },
         "parts 'hull' and 'sail' share id 1 but their outlines differ"},
        {"decor picture", [](Json& j) { j["decor"] = {{{"name", "sea"}, {"sprite", "Sprites/Effects/sae"}, {"position", {0, 0}}}}; },
         "decor 'sea': sprite 'Sprites/Effects/sae' is not a picture of the art sources"},
        {"decor layer", [](Json& j) { j["decor"] = {{{"name", "sun"}, {"layer", "Sky"}, {"shapes", {{{"circle", {0, 3, 0.5}}, {"fill", "#FFFF00"}}}}}}; },
         "decor 'sun': unknown sorting layer 'Sky'"},
        {"finish reference", [](Json& j) { j["finish"] = {{"components", {{{"type", "DefaultAnim"}, {"_showObjects", {"@mast"}}}}}}; },
         "finish DefaultAnim: reference '@mast': no part, decor or object is named 'mast'"},
        {"finish property",
         [](Json& j) {
             j["finish"] = Json::parse(R"({"animators": [{"states": [{"name": "a", "clipData": {"length": 1,
                 "curves": [{"path": "@hull", "property": "colour.r", "keys": [[0, 1]]}]}}]}]})");
         },
         "state 'a': a curve cannot animate 'colour.r'"},
        {"sine", [](Json& j) {
             // One and a half cycles end half a turn from where the wave began, so a loop could
             // not repeat smoothly.
             j["finish"] = Json::parse(R"({"animators": [{"states": [{"name": "a", "clipData": {"length": 1,
                 "curves": [{"path": "@hull", "property": "rotation", "keys": {"sine": {"amp": 3, "cycles": 1.5}}}]}}]}]})");
         },
         "a sine needs a whole number of \"cycles\""},
        {"few zones", [](Json& j) { j["zones"] = {{{"position", {5, 0}}, {"size", {0, 2}}}}; },
         "2 parts need at least as many scatter areas; there are 1"},
        {"zones text", [](Json& j) { j["zones"] = "around"; }, "\"zones\" is \"auto\" or a list"},
        {"too wide", [](Json& j) { j["parts"][0]["shapes"][0]["rect"] = {-6.5, -1, 13, 1.2}; },
         "at 4:3 the side areas would be"},
        {"under the banner", [](Json& j) { j["parts"][1]["shapes"][0]["polygon"][1] = {0, 5.5}; },
         "the picture reaches under the banner"},
    };
    for (auto& c : cases) {
        Json j = Item();
        c.change(j);
        std::string e = BuildError(j);
        EXPECT_NE(e.find(c.says), std::string::npos) << c.what << ": " << e;
    }
}

TEST(ItemSources, BrokenFilesAreReportedNotThrownAtTheBuild) {
    fs::path dir = fs::temp_directory_path() / ("art_src_" + std::to_string(::getpid()));
    fs::create_directories(dir / "items" / "p");
    fs::create_directories(dir / "pictures");
    // Cut off in the middle on purpose: this is the one source that must fail.
    std::ofstream(dir / "items" / "p" / "0.json") << "{\"parts\": [";
    std::ofstream(dir / "items" / "p" / "1.json") << kItem;
    std::ofstream(dir / "pictures" / "x.json") << R"({"output": "Sprites/x", "size": [1, 1], "shapes": [{"circle": [0, 0, 0.3]}]})";
    BuildResult r = BuildAll(dir.string(), 2);
    // Removed before the assertions, since a failed ASSERT leaves the test at once. The results in
    // r are held in memory.
    fs::remove_all(dir);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("0.json: not valid JSON"), std::string::npos) << r.errors[0];
    // The good item and the picture were still drawn.
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].second, "1");
    bool picture = false;
    for (auto& f : r.files) picture |= f.path == "Sprites/x.png";
    EXPECT_TRUE(picture);
}

TEST(PictureSources, SinglePicturesAtlasesAndStrips) {
    fs::path dir = fs::temp_directory_path() / ("art_pics_" + std::to_string(::getpid()));
    fs::create_directories(dir / "pictures");
    // Sizes are in units of 100 pixels, so 1.2 by 0.8 becomes the rect of 120 by 80 below; the
    // border is already in pixels.
    std::ofstream(dir / "pictures" / "a.json") << R"({
      "output": "Sprites/UI/panel", "size": [1.2, 0.8], "border": [20, 20, 20, 20],
      "shapes": [{"rect": [-0.5, -0.3, 1.0, 0.6], "radius": 0.15, "fill": "#FFFFFF"}]})";
    // The shape is shared; $c is looked up in the palette of each picture, which gives two sprites
    // of different colours.
    std::ofstream(dir / "pictures" / "b.json") << R"({
      "atlas": "Sprites/PacksIcons", "size": [1, 1], "outline": false,
      "shapes": [{"circle": [0, 0, 0.4], "fill": "$c"}],
      "pictures": [{"name": "ships", "palette": {"c": "#3C8CF0"}}, {"name": "space", "palette": {"c": "#FFCD2E"}}]})";
    // The picture spans x from -1 to 1, so the circle at x = 1 lies half outside on the right and
    // that half has to come in on the left.
    std::ofstream(dir / "pictures" / "c.json") << R"({
      "output": "Sprites/Strip", "size": [2, 0.5], "tile": true, "outline": false,
      "shapes": [{"circle": [1, 0, 0.2], "fill": "#FF0000"}, {"rect": [-1.5, -0.25, 3, 0.1], "fill": "#0000FF"}]})";
    std::ofstream(dir / "pictures" / "d.json") << R"({"output": "Sprites/Dot", "size": [1, 1], "shapes": [{"circle": [0, 0, 0.3], "fill": "#00FF00"}]})";
    BuildResult r = BuildAll(dir.string(), 1);
    fs::remove_all(dir);
    // The streamed text is evaluated only when the check fails, so errors[0] is not touched on an
    // empty list.
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    // Holds pointers into r.files, so r.files must not change while the map is in use.
    std::map<std::string, const OutputFile*> files;
    for (auto& f : r.files) files[f.path] = &f;
    // A nine-sliced picture needs its Sprite file; a centred plain one is just a picture.
    ASSERT_TRUE(files.count("Sprites/UI/panel.json"));
    Json panel = Json::parse(files["Sprites/UI/panel.json"]->text);
    EXPECT_EQ(panel["border"], Json::array({20, 20, 20, 20}));
    EXPECT_EQ(panel["rect"], Json::array({0, 0, 120, 80}));
    EXPECT_TRUE(files.count("Sprites/Dot.png"));
    EXPECT_FALSE(files.count("Sprites/Dot.json"));
    // Pictures of one atlas, with what the file gives them all.
    ASSERT_TRUE(files.count("Sprites/PacksIcons.json"));
    Json atlas = Json::parse(files["Sprites/PacksIcons.json"]->text);
    ASSERT_EQ(atlas["sprites"].size(), 2u);
    EXPECT_EQ(atlas["sprites"][1]["name"], "space");
    // A strip's two ends meet: what leaves on the right comes in on the left.
    const Image& strip = *files["Sprites/Strip.png"]->image;
    ASSERT_EQ(strip.width, 200);
    // The middle row crosses the circle and misses the blue bar, so both end pixels belong to the
    // circle.
    int row = strip.height / 2;
    EXPECT_GT(strip.Alpha(0, row), 200);
    EXPECT_GT(strip.Alpha(strip.width - 1, row), 200);
    EXPECT_EQ(strip.px[static_cast<size_t>(row) * strip.width], strip.px[static_cast<size_t>(row) * strip.width + strip.width - 1]);
}

TEST(ItemSources, AMinimalItemBecomesATemplate) {
    Json j = Item();
    // sail2 takes the shape of the sail and shares its id, which is allowed because their outlines
    // agree.
    j["parts"].push_back({{"name", "sail2"}, {"id", 2}, {"like", "sail"}, {"offset", {-2.5, 0}}});
    j["decor"] = Json::parse(R"([
      {"name": "flag", "parent": "@Parts", "active": false, "position": [0, 2.5],
       "shapes": [{"rect": [0, 2.0, 1, 0.5], "fill": "#00FF00"}]},
      {"name": "sea", "sprite": "Sprites/Effects/sea", "position": [0, -2], "drawWidth": 30, "layer": "FinishItem", "order": -5}])");
    // @name stands for an object's path, "@" alone for the root, a part after a colon for a
    // component on it, and @@ for a plain @.
    j["finish"] = Json::parse(R"({
      "components": [{"type": "BoatAnim", "_animator": "@:Animator", "_hideObjects": ["@Silhouette"],
                      "_showObjects": ["@flag", "@sea"], "note": "@@not a reference",
                      "_cloudPartAnim": {"sec": 8, "_cloud": "@sea:SpriteRenderer", "rightAnim": false}}],
      "animators": [{"on": "@", "states": [{"name": "bob", "loop": true, "clipData": {"length": 2, "curves": [
          {"path": ["@Parts", "@flag"], "property": "position.y", "keys": {"sine": {"amp": 0.1, "cycles": 1}}}]}}]},
                    {"on": "@flag", "states": [{"name": "wave", "loop": true, "clipData": {"length": 1, "curves": [
          {"path": "@flag", "property": "scale.x", "keys": [[0, 1], [0.5, 0.8], [1, 1]]}]}}]}]})");
    // BuildItem draws no sprite of this name, so its size must be given here; without the entry
    // the sea would be refused as an unknown picture.
    PictureIndex pics{{"Sprites/Effects/sea", {2, 4.8}}};
    BuiltItem b;
    ASSERT_EQ(BuildError(j, &b, pics), "");
    const Json& root = b.tpl["root"];
    const Json* parts = Child(root, "Parts");
    ASSERT_TRUE(parts);
    ASSERT_EQ((*parts)["children"].size(), 4u);  // three parts and the flag hung under them
    EXPECT_TRUE(Child(*parts, "flag"));
    EXPECT_FALSE((*Child(*parts, "flag"))["active"].get<bool>());
    const Json* item = Component(root, "ItemObj");
    ASSERT_TRUE(item);
    EXPECT_EQ((*item)["_parts"].size(), 3u);
    // The item lists no zones, so they are worked out, with at least one to spare for three parts.
    EXPECT_GE((*item)["_zones"].size(), 4u);
    // Objects are named by their place in the list, counted from 0, not by their name in the
    // source: sail2 is part2.
    EXPECT_EQ((*item)["_parts"][2], "Parts/part2:ItemPart");
    // Interchangeable copies stand where the offset puts them, with the same id.
    const Json& p1 = (*parts)["children"][1];
    const Json& p2 = (*parts)["children"][2];
    EXPECT_NEAR(p1["transform"]["position"][0].get<double>() - p2["transform"]["position"][0].get<double>(), 2.5, 1e-9);
    EXPECT_EQ((*Component(p2, "ItemPart"))["_id"], 2);
    // References by name became paths.
    const Json* anim = Component(root, "BoatAnim");
    ASSERT_TRUE(anim);
    EXPECT_EQ((*anim)["_animator"], ":Animator");
    EXPECT_EQ((*anim)["_showObjects"], Json::array({"Parts/flag", "Decor/sea"}));
    EXPECT_EQ((*anim)["_cloudPartAnim"]["_cloud"], "Decor/sea:SpriteRenderer");
    EXPECT_EQ((*anim)["note"], "@not a reference");
    // The animator the finishing animation switches on starts off; the flag's own one runs.
    const Json* rootAnimator = Component(root, "Animator");
    ASSERT_TRUE(rootAnimator);
    EXPECT_FALSE((*rootAnimator)["enabled"].get<bool>());
    EXPECT_EQ((*rootAnimator)["controller"], "Animations/Items/t/x");
    const Json* flagAnimator = Component(*Child(*parts, "flag"), "Animator");
    ASSERT_TRUE(flagAnimator);
    EXPECT_TRUE((*flagAnimator)["enabled"].get<bool>());
    ASSERT_EQ(b.jsonFiles.size(), 2u);
    const Json& ctrl = b.jsonFiles[0].second;
    EXPECT_EQ(b.jsonFiles[0].first, "Animations/Items/t/x.json");
    const Json& curves = ctrl["states"][0]["clipData"]["curves"];
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0]["path"], "Parts");
    EXPECT_EQ(curves[1]["path"], "Parts/flag");
    // A sine closes on itself, so the loop has no jump.
    const Json& keys = curves[0]["keys"];
    EXPECT_DOUBLE_EQ(keys.front()[1].get<double>(), keys.back()[1].get<double>());
    EXPECT_DOUBLE_EQ(keys.back()[0].get<double>(), 2);
    // The path is relative to the object that holds the animator, so a curve on the flag itself
    // has an empty one.
    EXPECT_EQ(b.jsonFiles[1].second["states"][0]["clipData"]["curves"][0]["path"], "");  // its own object
    // The sea is drawn tiled across the screen.
    const Json* sea = Component(*Child(*Child(root, "Decor"), "sea"), "SpriteRenderer");
    EXPECT_EQ((*sea)["drawMode"], 2);
    // drawWidth replaces the width of 2, while the height stays the picture's own 4.8.
    EXPECT_EQ((*sea)["size"], Json::array({30, 4.8}));
}

TEST(Zones, AutoAreasReachTheEdgesAndLeaveThePictureClear) {
    Box picture{-4.5, -3.2, 4.5, 3.8};
    std::vector<std::string> warnings;
    auto zones = AutoZones(picture, 10, "t", warnings);
    EXPECT_TRUE(warnings.empty());
    ASSERT_GE(zones.size(), 11u);
    // Half widths of the view at a half height of 6.4: about 8.53 for 4:3, 11.38 for 16:9 and
    // 13.87 for 19.5:9. The same zones must fit all three.
    for (double half : {6.4 * 4 / 3, 6.4 * 16 / 9, 6.4 * 19.5 / 9}) {
        for (auto& z : zones) {
            ZoneRect r = ZoneArea(z, half);
            SCOPED_TRACE(std::to_string(half) + " zone at " + std::to_string(z.position.x) + "," + std::to_string(z.position.y));
            EXPECT_GE(r.x, -half);
            EXPECT_LE(r.x + r.w, half + 1e-9);
            EXPECT_GE(r.y, -6.4);
            EXPECT_LE(r.y + r.h, 5.4 + 1e-9);  // clear of the banner
            // Clear of the button home in the top-left corner.
            bool underButton = r.x < -half + 2.0 && r.y + r.h > 6.4 - 2.0;
            EXPECT_FALSE(underButton);
            // Strict comparisons, so a zone may touch the picture along an edge without
            // overlapping it.
            bool overlaps = r.x < picture.x1 && r.x + r.w > picture.x0 && r.y < picture.y1 && r.y + r.h > picture.y0;
            EXPECT_FALSE(overlaps);
            EXPECT_GE(r.h, 2.2 - 0.2);
            EXPECT_LE(r.h, 3.0);
            EXPECT_GE(r.w, 2.4);
            // A width of 0 marks a zone that stretches to the screen edge, on the left when
            // direction.x is negative; its real width comes from ZoneArea and differs with the
            // screen.
            if (z.size.x == 0) {
                EXPECT_GE(r.w, 2.5);
                // Reaches the screen edge (less its margin).
                EXPECT_NEAR(z.direction.x < 0 ? r.x : r.x + r.w, z.direction.x < 0 ? -half + 0.1 : half - 0.1, 1e-9);
            }
        }
    }
    // At 4:3 this picture leaves 8.53 - 6.5 = 2.03 on either side, less than the 2.4 the loop
    // above asks of a zone.
    EXPECT_THROW(AutoZones(Box{-6.5, -1, 6.5, 1}, 4, "t", warnings), ArtError);
    // More parts get more, narrower cells below the picture, up to what still fits.
    EXPECT_GE(AutoZones(picture, 11, "t", warnings).size(), 12u);
    // When the cells no longer fit, the call throws instead of returning fewer zones than parts.
    EXPECT_THROW(AutoZones(picture, 20, "t", warnings), ArtError);
}

TEST(ArtStore, ARunRemovesWhatTheLastRunMadeAndNothingElse) {
    fs::path dir = fs::temp_directory_path() / ("art_store_" + std::to_string(::getpid()));
    // A process id can come round again, so a folder left by an earlier run is cleared first.
    fs::remove_all(dir);
    fs::create_directories(dir / "store" / "Sprites");
    auto touch = [](const fs::path& p) { std::ofstream(p) << "x"; };
    touch(dir / "store" / "Sprites" / "old.png");
    touch(dir / "store" / "Sprites" / "someone_else.png");
    touch(dir / "outside.txt");
    // The stamp is the record of the last run. It names one file in the store and two paths that
    // lead out of it, which must be left alone even though they are listed; someone_else.png is in
    // the store but not listed.
    std::ofstream(dir / "art.stamp") << "Sprites/old.png\n../outside.txt\n/etc/hostname\n";
    BuildResult r;
    // A JSON output carries text and no image, a picture the reverse.
    r.files.push_back({"Prefabs/p/0.json", "{}\n", std::nullopt});
    Image img(3, 2);
    r.files.push_back({"Sprites/new.png", {}, img});
    WriteOutputs(r, (dir / "store").string(), (dir / "art.stamp").string());
    EXPECT_FALSE(fs::exists(dir / "store" / "Sprites" / "old.png"));
    EXPECT_TRUE(fs::exists(dir / "store" / "Sprites" / "someone_else.png"));
    EXPECT_TRUE(fs::exists(dir / "outside.txt"));
    EXPECT_TRUE(fs::exists(dir / "store" / "Prefabs" / "p" / "0.json"));
    auto back = LoadPng((dir / "store" / "Sprites" / "new.png").string());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 3);
    std::ifstream stamp(dir / "art.stamp");
    std::string a, b, c;
    std::getline(stamp, a);
    std::getline(stamp, b);
    EXPECT_EQ(a, "Prefabs/p/0.json");
    EXPECT_EQ(b, "Sprites/new.png");
    // No third line: the stamp now holds this run's outputs and nothing of the old list.
    EXPECT_FALSE(std::getline(stamp, c));
    fs::remove_all(dir);
}
