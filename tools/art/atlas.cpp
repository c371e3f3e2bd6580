/*
 * Arranges sprite pictures on horizontal shelves in one texture and describes the result as JSON.
 * PackAtlas tries a range of widths through Shelves, keeps the layout with the lowest score and
 * copies the pictures into it. Its rects follow the input order, not the packing order. AtlasJson
 * pairs sprites and rects by index, so it needs the same sprite vector that was packed.
 */
#include "tools/art/atlas.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace art {

namespace {

constexpr int kGap = 2;  // between pictures in the texture
constexpr int kMaxSize = 4096;

struct Layout {
    int width = 0, height = 0;
    std::vector<std::array<int, 2>> at;
};

// Fills rows left to right; a row is as high as its tallest picture. With width 100, pictures of
// 60x30 and 50x20 need two shelves, since 62 + 50 exceeds 100: the second lands at y = 32 and the
// height is 52.
Layout Shelves(const std::vector<AtlasSprite>& s, const std::vector<size_t>& order, int width) {
    Layout l;
    l.width = width;
    l.at.resize(s.size());
    int x = 0, y = 0, shelf = 0;
    for (size_t i : order) {
        int w = s[i].img.width, h = s[i].img.height;
        // The x > 0 test lets a shelf's first picture stay where it is, so no empty shelf is ever
        // opened.
        if (x > 0 && x + w > width) {
            y += shelf + kGap;
            x = 0;
            shelf = 0;
        }
        l.at[i] = {x, y};
        x += w + kGap;
        shelf = std::max(shelf, h);
    }
    l.height = y + shelf;
    return l;
}

}  // namespace


PackedAtlas PackAtlas(const std::vector<AtlasSprite>& sprites, const std::string& what) {
    PackedAtlas out;
    if (sprites.empty()) throw ArtError(what + ": an atlas needs at least one sprite");
    std::vector<size_t> order(sprites.size());
    std::iota(order.begin(), order.end(), 0);
    // Tallest first puts pictures of similar height on one shelf and wastes less space. The stable
    // sort keeps equal heights in input order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return sprites[a].img.height > sprites[b].img.height;
    });
    int maxW = 0;
    double area = 0;
    for (auto& s : sprites) {
        maxW = std::max(maxW, s.img.width);
        area += double(s.img.width + kGap) * (s.img.height + kGap);
    }
    if (maxW > kMaxSize) throw ArtError(what + ": a sprite is wider than " + std::to_string(kMaxSize) + " pixels");
    Layout best;
    long long bestScore = -1;
    // Starts at 0.8 of the side of a square with the total area, but never below the widest
    // picture. For 100 pictures of 62x62 the area is 409600, so the search starts at 512 and steps
    // by 32.
    int start = std::max(maxW, static_cast<int>(std::sqrt(area) * 0.8));
    for (int w = start; w <= kMaxSize; w += std::max(16, start / 16)) {
        Layout l = Shelves(sprites, order, w);
        if (l.height > kMaxSize) continue;
        int used = 0;
        // The texture is cut to the rightmost picture edge, which drops the trailing gap and any
        // unused columns.
        for (size_t i = 0; i < sprites.size(); ++i) used = std::max(used, l.at[i][0] + sprites[i].img.width);
        l.width = used;
        // Small and not too far from square.
        long long side = std::max(l.width, l.height);
        // The second term penalises long shapes: 512x512 scores 327680, while 1024x256, with the
        // same area, scores 524288.
        long long score = static_cast<long long>(l.width) * l.height + side * side / 4;
        if (bestScore < 0 || score < bestScore) {
            bestScore = score;
            best = l;
        }
        if (l.height < l.width / 2) break;  // wider only gets worse
    }
    if (bestScore < 0) throw ArtError(what + ": the sprites do not fit into one " + std::to_string(kMaxSize) + " pixel texture");
    out.texture = Image(best.width, best.height);
    for (size_t i = 0; i < sprites.size(); ++i) {
        const AtlasSprite& s = sprites[i];
        out.texture.Blit(s.img, best.at[i][0], best.at[i][1]);
        // The margin columns are copied into the texture but left out of the rectangle. A picture
        // 104 wide at x = 10 with marginX 2 gets a rectangle at x = 12, 100 wide.
        out.rects.push_back({best.at[i][0] + s.marginX, best.at[i][1], s.img.width - 2 * s.marginX, s.img.height});
    }
    return out;
}

namespace {
Json SpriteEntry(const AtlasSprite& s, const std::array<int, 4>& r) {
    Json j = Json::object();
    j["name"] = s.name;
    j["rect"] = Json::array({r[0], r[1], r[2], r[3]});
    j["pivot"] = Json::array({Round(s.pivotX, 1e-5), Round(s.pivotY, 1e-5)});
    if (s.border) j["border"] = Json::array({(*s.border)[0], (*s.border)[1], (*s.border)[2], (*s.border)[3]});
    return j;
}
}  // namespace

Json AtlasJson(const std::string& textureFile, const std::vector<AtlasSprite>& sprites,
               const PackedAtlas& packed) {
    Json j = Json::object();
    j["$type"] = "SpriteAtlas";
    j["texture"] = textureFile;
    j["pixelsPerUnit"] = static_cast<int>(kPixelsPerUnit);
    Json list = Json::array();
    for (size_t i = 0; i < sprites.size(); ++i) list.push_back(SpriteEntry(sprites[i], packed.rects[i]));
    j["sprites"] = std::move(list);
    return j;
}

Json SpriteJson(const std::string& textureFile, const AtlasSprite& sprite, const std::array<int, 4>& rect) {
    Json j = Json::object();
    j["$type"] = "Sprite";
    j["texture"] = textureFile;
    // Going through SpriteEntry keeps rect, pivot and border the same in both JSON forms.
    Json e = SpriteEntry(sprite, rect);
    j["name"] = e["name"];
    j["rect"] = e["rect"];
    j["pivot"] = e["pivot"];
    j["pixelsPerUnit"] = static_cast<int>(kPixelsPerUnit);
    if (e.contains("border")) j["border"] = e["border"];
    return j;
}

}  // namespace art
