#pragma once
// The art sources as read from assets/art: items, pictures and verbatim templates. Every
// reader checks what it is given and throws ArtError naming the file and the place.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/art/zones.h"
#include "tools/art/raster.h"

namespace art {

using Json = nlohmann::ordered_json;

using Palette = std::map<std::string, Color>;

// What a shape takes from the source it belongs to.
struct ShapeDefaults {
    StrokeStyle outline{true, {0x2B / 255.0, 0x21 / 255.0, 0x40 / 255.0, 1}, 0.07};
    const Palette* palette = nullptr;
};

Color ParseColor(const Json& j, const Palette* palette, const std::string& where);
// One shape may stand for several ("repeat").
std::vector<Shape> ParseShape(const Json& j, const ShapeDefaults& d, const std::string& where);
std::vector<Shape> ParseShapes(const Json& j, const ShapeDefaults& d, const std::string& where);

struct PartSource {
    std::string name;
    int id = 0;
    std::vector<Shape> shapes;
};

struct DecorSource {
    std::string name;
    std::string layer = "Default";
    int order = 0;
    std::vector<Shape> shapes;
    std::string sprite;             // a picture from the store instead of shapes
    std::optional<Point> position;  // where the object stands (its pivot)
    bool active = true;             // authored active flag of the object
    bool icon = true;               // drawn into the item's icon
    std::optional<std::pair<double, double>> tile;  // x range of one period of a strip
    std::optional<double> drawWidth;                // drawn tiled over this width
    std::string parent;             // "@name" of the object it hangs under (default Decor)
    Json components = Json::array();  // further components, written as they are
};

struct ItemSource {
    std::string file, pack, key, title;
    ShapeDefaults defaults;
    Palette palette;
    std::vector<PartSource> parts;
    std::vector<DecorSource> decor;
    bool autoZones = true;
    std::vector<ZoneSource> zones;
    std::vector<Shape> iconBackground;
    Json finish = Json::object();
    std::string finishSound;  // a store path: the item's own sound when it is finished, or none
};

// `pack` and `key` come from the file's place: items/<pack>/<key>.json.
ItemSource ParseItem(const Json& doc, const std::string& file, const std::string& pack,
                     const std::string& key);

struct PictureSource {
    std::string file;
    std::string output;  // a store path, or the atlas's when `atlas` is set
    std::string atlas, name;
    double width = 1, height = 1;     // world units around (0, 0)
    std::optional<Point> pivot;       // world point of the pivot (default the centre)
    std::vector<Shape> shapes;
    std::optional<std::array<double, 4>> border;  // nine-slice, pixels: left bottom right top
    bool tile = false;                // repeats seamlessly across its width
};

// One picture, or {"pictures": [...]} whose entries take the file's other members as defaults.
std::vector<PictureSource> ParsePictures(const Json& doc, const std::string& file);

struct TemplateSource {
    std::string file, output;
    Json tpl;
};
TemplateSource ParseTemplateSource(const Json& doc, const std::string& file);

// Reads and parses a JSON file (ArtError on failure).
Json ReadJsonFile(const std::string& path);

}  // namespace art
