#include "tools/art/icon.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "tools/art/raster.h"
#include "tools/art/source.h"

namespace art {

const std::vector<int>& IconSizes() {
    static const std::vector<int> sizes{16, 22, 24, 32, 48, 64, 128, 256, 512};
    return sizes;
}

namespace {

View ViewFor(const PictureSource& p, double pixels) {
    return View{-p.width / 2, p.height / 2, pixels / p.width};
}

// Outlines thinner than a pixel fade into grey mush at the smallest sizes: there they are
// drawn a pixel wide, so the tile's edge and the car's shape still read.
constexpr double kMinOutlinePixels = 1.0;

void Draw(const PictureSource& p, int pixels, const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    Image img(pixels, pixels);
    const View view = ViewFor(p, pixels);
    std::vector<Shape> shapes = p.shapes;
    for (Shape& s : shapes)
        if (s.stroke.on) s.stroke.width = std::max(s.stroke.width, kMinOutlinePixels / view.scale);
    DrawShapes(img, view, shapes);
    SavePng(img, file.string());
}

}  // namespace

void WriteIcons(const std::string& source, const std::string& themeDir, const std::string& name,
                const std::string& storeDir) {
    auto pictures = ParsePictures(ReadJsonFile(source), source);
    if (pictures.size() != 1 || !pictures[0].atlas.empty() || pictures[0].pivot || pictures[0].border || pictures[0].tile)
        throw ArtError(source + ": an icon is one plain picture with an \"output\"");
    const PictureSource& p = pictures[0];
    if (std::abs(p.width - p.height) > 1e-9) throw ArtError(source + ": an icon is square");
    const std::filesystem::path theme(themeDir);
    for (int size : IconSizes())
        Draw(p, size, theme / (std::to_string(size) + "x" + std::to_string(size)) / "apps" / (name + ".png"));
    std::filesystem::path svg = theme / "scalable" / "apps" / (name + ".svg");
    std::filesystem::create_directories(svg.parent_path());
    // The scalable icon's nominal box is the largest fixed size's.
    const double box = IconSizes().back();
    SaveSvg(svg.string(), box, box, ViewFor(p, box), p.shapes);
    Draw(p, kWindowIconSize, std::filesystem::path(storeDir) / (p.output + ".png"));
}

}  // namespace art
