#pragma once
// Drawing the parts of an SVG drawing one by one, each at its place in the whole, on the world's
// pixel grid. librsvg gets the document's bytes from memory with no base file or address, so
// it never reads anything else.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/art/geometry.h"
#include "engine/art/svg_structure.h"

namespace engine::art {

// A picture in cairo's layout: premultiplied ARGB, 32 bits a pixel, rows top to bottom.
struct ArgbPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> px;
    uint8_t Alpha(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return static_cast<uint8_t>(px[static_cast<size_t>(y) * width + x] >> 24);
    }
};

// Where the whole drawing goes: its parts' joint ink box fitted uniformly into a box of
// `width` x `height` world units centred at `centre`, drawn at kPixelsPerUnit.
struct SvgFit {
    double width = 9, height = 7;
    Point centre{0, 0.3};
    double detailSide = 0.8;  // a part under this on either side after the fit is a detail
    size_t minParts = 2, maxParts = 9;  // parts that are not details
    int iconSize = 384, iconMargin = 18;
};

struct DrawnSvgPart {
    std::string id;
    size_t order = 0;  // its place among the drawing's parts and details, in document order
    bool detail = false;
    ArgbPicture img;        // cut to what it paints plus 2 transparent pixels
    int gx0 = 0, gyTop = 0;  // world pixels (x × 100, y × 100, y up) of its top-left corner
    Box World() const;
};

struct DrawnSvg {
    std::vector<DrawnSvgPart> parts;  // details included, document order
    ArgbPicture icon;                 // the whole drawing fitted into iconSize²
    double iconPivotY = 0;            // the middle of the picture's lowest edge, from the bottom
    size_t PlacedCount() const;
};

// Throws ArtError with a reason a parent can read.
DrawnSvg DrawSvg(const SvgStructure& drawing, const SvgFit& fit = {});

// A straight-alpha PNG file of the picture.
std::string EncodeArgbPng(const ArgbPicture& img);

}  // namespace engine::art
