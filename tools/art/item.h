#pragma once
// From an item source to what the game loads: the item's sprites, its template and the
// controllers of its finishing animation.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/art/atlas.h"
#include "tools/art/source.h"

namespace art {

// A picture drawn on the world's pixel grid (100 pixels a unit, the world's origin on a pixel
// corner), so that pictures drawn apart line up exactly when put together again.
struct GridSprite {
    Image img;
    int gx0 = 0, gyTop = 0;  // world pixels (x × 100, y × 100, y up) of the top-left corner
    Box World() const;
    Point Centre() const;
};

// The shapes drawn and cut to what they paint, plus kSpritePad transparent pixels.
GridSprite RenderOnGrid(const std::vector<Shape>& shapes, const std::string& what);

// A part's collider from its picture: loops in world units around the picture's centre.
std::vector<Loop> ColliderFromSprite(const Image& img, double tolerancePx = 1.5);

// True when two pictures have the same outline (within a pixel of shift).
bool SameOutline(const Image& a, const Image& b);

// World size of every picture the art sources make, by store path, so that items can use
// pictures as decor.
struct PictureInfo {
    double width = 0, height = 0;
};
using PictureIndex = std::map<std::string, PictureInfo>;

struct BuiltItem {
    std::string pack, key;
    std::vector<AtlasSprite> sprites;  // the item's atlas: part<i>, silhouette, decor<j>, icon
    Json tpl;
    std::vector<std::pair<std::string, Json>> jsonFiles;  // further store files (with extension)
    Image icon;
    std::vector<std::string> warnings;
};

constexpr int kIconSize = 384;  // big enough for a small finger in the item menu

BuiltItem BuildItem(const ItemSource& src, const PictureIndex& pictures);

// Store paths of an item's outputs.
std::string ItemAtlasPath(const std::string& pack, const std::string& key);  // no extension
std::string ItemTemplatePath(const std::string& pack, const std::string& key);

}  // namespace art
