#pragma once
// Packing sprites into one texture, and the JSON the resource store reads for them.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tools/art/raster.h"
#include "tools/art/source.h"

namespace art {

// Transparent pixels kept around every sprite inside its rectangle, so that linear filtering
// at the edge of a drawn sprite never picks up a neighbour.
constexpr int kSpritePad = 2;

struct AtlasSprite {
    std::string name;
    Image img;
    double pivotX = 0.5, pivotY = 0.5;  // normalised from the rectangle's bottom-left corner
    // Columns of the picture left and right of the sprite's rectangle (a seamless strip keeps
    // copies of its far edge there, so filtering wraps round instead of fading out).
    int marginX = 0;
    std::optional<std::array<double, 4>> border;  // left, bottom, right, top
};

struct PackedAtlas {
    Image texture;
    std::vector<std::array<int, 4>> rects;  // x, y, w, h from the top-left, per sprite
};

// Shelf packing, the most compact of a few widths; throws when the sprites cannot fit into
// 4096 x 4096.
PackedAtlas PackAtlas(const std::vector<AtlasSprite>& sprites, const std::string& what);

Json AtlasJson(const std::string& textureFile, const std::vector<AtlasSprite>& sprites,
               const PackedAtlas& packed);
Json SpriteJson(const std::string& textureFile, const AtlasSprite& sprite,
                const std::array<int, 4>& rect);


}  // namespace art
