#pragma once
// Drawing shapes with cairo into pictures, and the pictures themselves.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/art/contour.h"
#include "engine/art/silhouette.h"
#include "tools/art/geometry.h"

namespace art {

struct Paint {
    enum class Kind { None, Solid, Linear, Radial };
    Kind kind = Kind::None;
    Color color;
    // Linear: x0 y0 x1 y1; radial: cx cy r (and an optional focus fx fy).
    std::vector<double> coords;
    std::vector<std::pair<double, Color>> stops;
};

struct StrokeStyle {
    bool on = false;
    Color color;
    double width = 0;  // world units
};

struct Shape {
    std::string where;  // "part 'hull' shape 2", for messages
    Outline outline;
    bool evenOdd = false;
    Affine transform;  // applied to the outline, its gradient and its clip
    Paint fill;
    StrokeStyle stroke;
    double opacity = 1;
    std::optional<Outline> clip;
    bool clipEvenOdd = false;
};

// The box the shape may paint into (outline width included).
Box ShapeBounds(const Shape& s);
Box ShapesBounds(const std::vector<Shape>& shapes);

// A picture in cairo's layout: premultiplied ARGB, 32 bits a pixel, rows top to bottom.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> px;

    Image() = default;
    Image(int w, int h) : width(w), height(h), px(static_cast<size_t>(w) * h, 0) {}
    bool Empty() const { return width <= 0 || height <= 0; }
    uint8_t Alpha(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return static_cast<uint8_t>(px[static_cast<size_t>(y) * width + x] >> 24);
    }
    AlphaGrid AlphaChannel() const;
    // The smallest pixel box holding every pixel with some alpha: x0, y0, x1, y1 (exclusive);
    // nothing for a fully transparent picture.
    std::optional<std::array<int, 4>> InkBounds() const;
    Image Crop(int x, int y, int w, int h) const;  // outside the picture reads transparent
    void Blit(const Image& src, int x, int y);     // a plain copy, no blending
};

// How world coordinates fall on a picture: (left, top) is the world point at the picture's
// top-left corner; `scale` pixels a world unit; y goes up in the world and down in the picture.
struct View {
    double left = 0, top = 0, scale = 100;
    double PixelX(double wx) const { return (wx - left) * scale; }
    double PixelY(double wy) const { return (top - wy) * scale; }
};

void DrawShapes(Image& img, const View& view, const std::vector<Shape>& shapes);
// The same drawing as a scalable SVG file of width x height pixels (ArtError when it cannot be
// written).
void SaveSvg(const std::string& path, double width, double height, const View& view, const std::vector<Shape>& shapes);

// Every part's loops, each moved by its offset in pixels, drawn in order onto one picture, so
// that a later part hides the rim of an earlier one where they overlap, as in the picture.
void DrawSilhouette(Image& img, const std::vector<std::pair<std::vector<Loop>, Point>>& parts,
                    const SilhouetteStyle& style);

// Straight-alpha PNG files.
void SavePng(const Image& img, const std::string& path);
std::optional<Image> LoadPng(const std::string& path);
std::string EncodePng(const Image& img);
std::optional<Image> DecodePng(const std::string& bytes);

// Fits a picture into another one (bilinear, premultiplied), centred.
void DrawScaled(Image& dst, const Image& src, double x, double y, double scale,
                double rotationDeg = 0, double alpha = 1);

}  // namespace art
