/*
 * Turns the art sources under one folder into a list of store files in memory, then writes that
 * list to disk. BuildAll works in a fixed order because later steps read earlier results: pictures
 * give the sizes items look up and the images pack cards start from, and items give the icons for
 * the menu atlases and the cards. Drawing runs on several threads, each job filling its own slot,
 * and the slots are merged in order on the calling thread, so thread timing does not change the
 * result. Errors in sources are gathered as texts, and WriteOutputs uses the stamp file to delete
 * what an earlier run made.
 */
#include "tools/art/pipeline.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "tools/art/atlas.h"
#include "tools/art/item.h"
#include "tools/art/source.h"

namespace fs = std::filesystem;

namespace art {

namespace {

std::vector<fs::path> JsonFiles(const fs::path& dir, bool recursive) {
    std::vector<fs::path> out;
    std::error_code ec;
    // With an error code, a missing folder gives an empty list instead of an exception, so a
    // source tree may lack pictures or templates.
    if (!fs::is_directory(dir, ec)) return out;
    if (recursive) {
        for (auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path());
    } else {
        for (auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path());
    }
    // Directory iteration has no specified order; sorting gives the same job order, and so the
    // same output order, on every machine.
    std::sort(out.begin(), out.end());
    return out;
}

// Pack and item names become parts of store paths and of "pack/key" map keys, so a slash or a dot
// in them must not get through. The cast is needed because isalnum is undefined for negative char
// values.
bool PlainName(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

// Item keys in the order the menu shows them: numbers by value, then other names.
bool KeyLess(const std::string& a, const std::string& b) {
    auto digits = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    bool na = digits(a), nb = digits(b);
    // Comparing lengths first puts 9 before 10 without a conversion that could overflow. Numbers
    // of equal length fall through to the text comparison, which orders digits correctly: 12
    // before 15.
    if (na && nb && a.size() != b.size()) return a.size() < b.size();
    if (na != nb) return na;
    return a < b;
}

// Without white space: the store's JSON is read by programs only.
std::string Dump(const Json& j) { return j.dump(); }

// A whole-picture sprite of a picture source, drawn on its own canvas.
AtlasSprite DrawPicture(const PictureSource& p, std::vector<std::string>& warnings) {
    std::string where = p.file + ": " + (p.atlas.empty() ? p.output : p.atlas + " '" + p.name + "'");
    // Rounded, not cut, so that a product such as 255.9999 from floating point still gives 256
    // pixels.
    int w = static_cast<int>(std::lround(p.width * kPixelsPerUnit));
    int h = static_cast<int>(std::lround(p.height * kPixelsPerUnit));
    if (w < 1 || h < 1) throw ArtError(where + ": the picture is smaller than a pixel");
    // A tile gets extra columns on both sides that continue its pattern, so that filtering at its
    // edge in an atlas finds the right neighbours. The left edge of the view moves out by the same
    // amount, which keeps the picture proper starting at column `margin`.
    int margin = p.tile ? kSpritePad : 0;
    Image img(w + 2 * margin, h);
    double left = -p.width / 2 - margin / kPixelsPerUnit;
    std::vector<Shape> shapes;
    if (p.tile) {
        // Each shape once more a period to the left and right, where it reaches the picture.
        double right = left + img.width / kPixelsPerUnit;
        // With a tile 4 wide, spanning -2 to 2, a shape from 1.5 to 2.5 is cut at the right edge;
        // its copy for k = -1 lies from -2.5 to -1.5 and supplies the missing half at the left.
        for (int k = -1; k <= 1; ++k)
            for (auto s : p.shapes) {
                s.transform = Affine::Translate(k * p.width, 0).After(s.transform);
                Box b = ShapeBounds(s);
                // The bounds are taken after the shift, so copies that fall wholly outside the
                // widened canvas are dropped before drawing.
                if (b.x1 < left || b.x0 > right) continue;
                shapes.push_back(std::move(s));
            }
    } else {
        shapes = p.shapes;
    }
    DrawShapes(img, View{left, p.height / 2, kPixelsPerUnit}, shapes);
    auto ink = img.InkBounds();
    if (!ink) throw ArtError(where + ": the picture draws nothing");
    // A drawing cut by the picture's edge loses half its outline there; a picture filled to
    // its corners (a backdrop, a tint) means to.
    bool fullBleed = img.Alpha(0, 0) > 250 && img.Alpha(img.width - 1, 0) > 250 &&
                     img.Alpha(0, img.height - 1) > 250 && img.Alpha(img.width - 1, img.height - 1) > 250;
    // Tiles run on past their edges by design, and pictures with a border are exempt as well. The
    // ink's right and bottom ends are one past the last painted pixel, hence the comparison with
    // width and height.
    if (!p.tile && !p.border && !fullBleed) {
        auto [x0, y0, x1, y1] = *ink;
        if (x0 == 0 || y0 == 0 || x1 == img.width || y1 == img.height)
            warnings.push_back(where + ": the drawing touches the picture's edge and will look cut; leave a margin or widen \"size\"");
    }
    AtlasSprite s;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole output path is the
    // name.
    s.name = p.atlas.empty() ? p.output.substr(p.output.rfind('/') + 1) : p.name;
    s.img = std::move(img);
    s.marginX = margin;
    // Turns a pivot in world units from the picture's centre into a fraction of its size: x = -1
    // in a picture 4 wide gives (-1 + 2) / 4 = 0.25. The margin is not part of this width; it
    // travels separately in marginX.
    if (p.pivot) {
        s.pivotX = (p.pivot->x + p.width / 2) / p.width;
        s.pivotY = (p.pivot->y + p.height / 2) / p.height;
    }
    s.border = p.border;
    return s;
}

// Runs fn(0..n-1) on up to `jobs` threads (0: one per core); fn catches its own errors.
template <class F>
void ParallelFor(size_t n, int jobs, F&& fn) {
    // hardware_concurrency may return 0 when the number is unknown, so at least one thread is
    // assumed.
    int threads = jobs > 0 ? jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = static_cast<int>(std::min<size_t>(static_cast<size_t>(threads), n));
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The shared counter hands each index to exactly one thread, and a thread that finishes a
        // short job takes the next one at once. An exception leaving fn on a pool thread would end
        // the program, so the callers catch inside it.
        for (size_t i; (i = next++) < n;) fn(i);
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread does a share of the work itself. With n = 0 no thread
    // is started and work() returns at once.
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
}

std::string FileName(const std::string& storePath) { return storePath.substr(storePath.rfind('/') + 1); }

// The atlas picture and its JSON, plus (when asked) one Sprite JSON per sprite next to it,
// named <atlas>_<sprite>, so that a renderer can name any one sprite.
void AddAtlas(BuildResult& r, const std::string& atlasPath, const std::vector<AtlasSprite>& sprites,
              bool spriteFiles) {
    PackedAtlas packed = PackAtlas(sprites, atlasPath);
    // The JSON names its texture by file name alone, so both files have to stay in the same
    // folder.
    std::string tex = FileName(atlasPath) + ".png";
    r.files.push_back({atlasPath + ".png", {}, std::move(packed.texture)});
    r.files.push_back({atlasPath + ".json", Dump(AtlasJson(tex, sprites, packed)), std::nullopt});
    // Relies on packed.rects having the same order as the sprites.
    if (spriteFiles)
        for (size_t i = 0; i < sprites.size(); ++i)
            r.files.push_back({atlasPath + "_" + sprites[i].name + ".json",
                               Dump(SpriteJson(tex, sprites[i], packed.rects[i])), std::nullopt});
}

// The pack menu's cards: the card picture with the pack's cover items drawn into its window,
// the first large in the middle and up to two more small in front at the lower corners.
std::pair<std::string, std::vector<AtlasSprite>> BuildPackCards(const Json& doc, const std::string& file,
                                                                const std::map<std::string, Image>& pictureImages,
                                                                const std::map<std::string, Image>& itemIcons) {
    auto text = [&](const Json& j, const char* key) {
        if (!j.contains(key) || !j[key].is_string()) throw ArtError(file + ": \"" + key + "\" must be a text");
        return j[key].get<std::string>();
    };
    // Unknown members are refused so that a misspelt one is reported instead of being silently
    // ignored.
    for (auto& [k, v] : doc.items())
        if (k != "comment" && k != "atlas" && k != "card" && k != "window" && k != "packs")
            throw ArtError(file + ": unknown member \"" + k + "\"");
    std::string atlas = text(doc, "atlas");
    std::string cardPath = text(doc, "card");
    // Only pictures with a file of their own are in this map; one that was drawn into an atlas
    // cannot serve as the card.
    auto card = pictureImages.find(cardPath);
    if (card == pictureImages.end()) throw ArtError(file + ": no picture makes the card " + cardPath);
    const Json& win = doc.contains("window") ? doc["window"] : Json();
    // A missing window is a null here and fails is_array, so it gets the same message as a
    // malformed one. The numbers are converted only after this check.
    if (!win.is_array() || win.size() != 4 || !std::all_of(win.begin(), win.end(), [](const Json& n) { return n.is_number(); }))
        throw ArtError(file + ": \"window\" must be [x, y, width, height] in the card's pixels from its top-left");
    double wx = win[0], wy = win[1], ww = win[2], wh = win[3];
    if (!doc.contains("packs") || !doc["packs"].is_array() || doc["packs"].empty())
        throw ArtError(file + ": \"packs\" must list the packs");
    std::vector<AtlasSprite> cards;
    for (const Json& p : doc["packs"]) {
        std::string name = text(p, "name");
        if (!p.contains("cover") || !p["cover"].is_array() || p["cover"].empty() || p["cover"].size() > 3)
            throw ArtError(file + ": pack '" + name + "': \"cover\" must list one to three of its items");
        AtlasSprite s;
        s.name = name;
        // A copy, since each pack draws its own icons onto the same card.
        s.img = card->second;
        std::vector<const Image*> icons;
        for (const Json& key : p["cover"]) {
            if (!key.is_string()) throw ArtError(file + ": pack '" + name + "': cover items are item keys");
            // Keys have the form pack/key, as BuildAll fills them. An item that failed to build is
            // absent, so a cover that names it stops all the cards with an error.
            auto icon = itemIcons.find(name + "/" + key.get<std::string>());
            if (icon == itemIcons.end())
                throw ArtError(file + ": pack '" + name + "' has no item '" + key.get<std::string>() + "'");
            icons.push_back(&icon->second);
        }
        // The large one a little up when companions stand in front of it.
        double big = icons.size() > 1 ? 0.86 : 0.96;
        // For a window of 200 by 240 and a single cover item, 200 × 0.96 / 384 = 0.5, so the icon
        // is 192 pixels wide, 4 from the left and 24 from the top of the window. With companions
        // it is 172 wide and raised by 19.2.
        double bigScale = std::min(ww, wh) * big / kIconSize;
        double lift = icons.size() > 1 ? wh * 0.08 : 0;
        DrawScaled(s.img, *icons[0], wx + (ww - kIconSize * bigScale) / 2, wy + (wh - kIconSize * bigScale) / 2 - lift,
                   bigScale);
        double smallScale = std::min(ww, wh) * 0.42 / kIconSize;
        // Icon 1 goes to the left corner and icon 2 to the right. In that window of 200 by 240
        // they are 84 pixels wide, starting 2 and 114 pixels from its left edge.
        for (size_t i = 1; i < icons.size(); ++i) {
            // Inside the window, so that nothing covers the card's rim.
            double x = i == 1 ? wx + ww * 0.01 : wx + ww * 0.99 - kIconSize * smallScale;
            DrawScaled(s.img, *icons[i], x, wy + wh * 0.99 - kIconSize * smallScale, smallScale);
        }
        cards.push_back(std::move(s));
    }
    return {atlas, std::move(cards)};
}

}  // namespace

// The result may hold files and errors at the same time: a source that fails is left out and the
// rest goes on. Callers have to look at errors before they write the files.
BuildResult BuildAll(const std::string& assetsDir, int jobs) {
    BuildResult r;
    fs::path root = assetsDir;
    // An ArtError's text is kept as it is, while other exceptions, such as those of the JSON
    // library, get the file name put in front. It appends to r.errors without a lock, so use it on
    // the calling thread only.
    auto guard = [&](const std::string& file, auto&& fn) {
        try {
            fn();
        } catch (const ArtError& e) {
            r.errors.push_back(e.what());
        } catch (const std::exception& e) {
            r.errors.push_back(file + ": " + e.what());
        }
    };

    // Pictures first: items may use them as decor. Read in order, drawn at once, kept in order.
    struct PictureJob {
        PictureSource src;
        std::optional<AtlasSprite> drawn;
        std::vector<std::string> warnings, errors;
    };
    std::vector<PictureJob> pics;
    for (auto& f : JsonFiles(root / "pictures", true)) {
        std::string file = f.generic_string();
        guard(file, [&] {
            for (auto& p : ParsePictures(ReadJsonFile(file), file)) pics.push_back({std::move(p), std::nullopt, {}, {}});
        });
    }
    // Each call touches only pics[i], and the vector does not grow while the threads run, so no
    // lock is needed.
    ParallelFor(pics.size(), jobs, [&](size_t i) {
        try {
            pics[i].drawn = DrawPicture(pics[i].src, pics[i].warnings);
        } catch (const std::exception& e) {
            pics[i].errors.push_back(e.what());
        }
    });
    PictureIndex pictures;
    std::map<std::string, Image> pictureImages;
    std::map<std::string, std::vector<AtlasSprite>> atlases;
    for (auto& job : pics) {
        r.warnings.insert(r.warnings.end(), job.warnings.begin(), job.warnings.end());
        r.errors.insert(r.errors.end(), job.errors.begin(), job.errors.end());
        if (!job.drawn) continue;
        const PictureSource& p = job.src;
        AtlasSprite& s = *job.drawn;
        // Atlas pictures wait until all members are collected. They enter neither the size index
        // nor the image map, so items and cards cannot refer to them.
        if (!p.atlas.empty()) {
            atlases[p.atlas].push_back(std::move(s));
            continue;
        }
        if (pictures.count(p.output)) {
            r.errors.push_back(p.file + ": another picture already makes " + p.output);
            continue;
        }
        pictures[p.output] = {p.width, p.height};
        // A picture of its own needs no copied edges: the texture's edge is the tile's.
        Image img = s.img.Crop(s.marginX, 0, s.img.width - 2 * s.marginX, s.img.height);
        // Copied because the cards need the image later, while the file entry below takes the
        // original by move. The move must stay last, since the rectangle still reads the image's
        // size.
        pictureImages[p.output] = img;
        // Without a pivot or a border no Sprite JSON is written, and the PNG stands alone as a
        // whole picture.
        if (p.pivot || p.border) {
            std::array<int, 4> rect{0, 0, img.width, img.height};
            r.files.push_back({p.output + ".json", Dump(SpriteJson(FileName(p.output) + ".png", s, rect)), std::nullopt});
        }
        r.files.push_back({p.output + ".png", {}, std::move(img)});
    }
    for (auto& [path, sprites] : atlases) {
        std::set<std::string> seen;
        for (auto& s : sprites)
            if (!seen.insert(s.name).second) r.errors.push_back(path + ": two pictures are named '" + s.name + "'");
        guard(path, [&] { AddAtlas(r, path, sprites, false); });
    }

    // Items, several at once.
    struct Job {
        std::string file, pack, key;
        std::optional<BuiltItem> built;
        std::vector<std::string> errors;
    };
    std::vector<Job> items;
    // A default directory_iterator is the end iterator, so a missing items folder makes the loop
    // run zero times.
    for (auto& packDir : fs::exists(root / "items") ? fs::directory_iterator(root / "items") : fs::directory_iterator()) {
        if (!packDir.is_directory()) continue;
        std::string pack = packDir.path().filename().string();
        for (auto& f : JsonFiles(packDir.path(), false)) {
            std::string key = f.stem().string();
            if (!PlainName(pack) || !PlainName(key)) {
                r.errors.push_back(f.generic_string() + ": pack and item names hold only letters, digits, '-' and '_'");
                continue;
            }
            items.push_back({f.generic_string(), pack, key, std::nullopt, {}});
        }
    }
    // This order carries through to r.items and to the order of icons in each pack's atlas.
    std::sort(items.begin(), items.end(), [](const Job& a, const Job& b) {
        return a.pack != b.pack ? a.pack < b.pack : KeyLess(a.key, b.key);
    });
    // The picture index is complete by now and only read from here on, so all threads can share
    // it.
    ParallelFor(items.size(), jobs, [&](size_t i) {
        Job& j = items[i];
        try {
            ItemSource src = ParseItem(ReadJsonFile(j.file), j.file, j.pack, j.key);
            j.built = BuildItem(src, pictures);
        } catch (const ArtError& e) {
            j.errors.push_back(e.what());
        } catch (const std::exception& e) {
            j.errors.push_back(j.file + ": " + e.what());
        }
    });

    std::map<std::string, std::vector<AtlasSprite>> packIcons;
    std::map<std::string, Image> itemIcons;  // by pack/key
    for (auto& j : items) {
        r.errors.insert(r.errors.end(), j.errors.begin(), j.errors.end());
        if (!j.built) continue;
        BuiltItem& b = *j.built;
        r.warnings.insert(r.warnings.end(), b.warnings.begin(), b.warnings.end());
        r.items.push_back({j.pack, j.key});
        guard(j.file, [&] { AddAtlas(r, ItemAtlasPath(j.pack, j.key), b.sprites, true); });
        r.files.push_back({ItemTemplatePath(j.pack, j.key), Dump(b.tpl), std::nullopt});
        for (auto& [path, json] : b.jsonFiles) r.files.push_back({path, Dump(json), std::nullopt});
        AtlasSprite icon;
        icon.name = j.key + "_icon";
        icon.img = b.icon;
        // The icon built for the menu carries no pivot, so its height is taken over from the
        // item's own "icon" sprite; without such a sprite the default stays.
        for (const AtlasSprite& s : b.sprites)
            if (s.name == "icon") icon.pivotY = s.pivotY;  // where the picture stands
        itemIcons[j.pack + "/" + j.key] = b.icon;
        packIcons[j.pack].push_back(std::move(icon));
    }
    for (auto& [pack, icons] : packIcons)
        guard(pack, [&] { AddAtlas(r, "Sprites/ItemsIcons/" + pack, icons, false); });

    // Has to come after the items, whose icons go on the cards. The file is optional.
    if (fs::exists(root / "packs.json")) {
        std::string file = (root / "packs.json").generic_string();
        guard(file, [&] {
            auto [path, cards] = BuildPackCards(ReadJsonFile(file), file, pictureImages, itemIcons);
            AddAtlas(r, path, cards, false);
        });
    }

    // Templates written as they are, once they read as templates.
    for (auto& f : JsonFiles(root / "templates", true)) {
        std::string file = f.generic_string();
        guard(file, [&] {
            TemplateSource t = ParseTemplateSource(ReadJsonFile(file), file);
            r.files.push_back({t.output + ".json", Dump(t.tpl), std::nullopt});
        });
    }

    // Checked last, over everything made. Two entries with one path would be written by two
    // threads at once in WriteOutputs, through the same temporary file.
    std::set<std::string> paths;
    for (auto& f : r.files)
        if (!paths.insert(f.path).second) r.errors.push_back(f.path + ": made by two sources");
    return r;
}

void WriteOutputs(const BuildResult& result, const std::string& storeDir, const std::string& stampFile) {
    fs::path store = storeDir;
    std::set<std::string> now;
    for (auto& f : result.files) {
        now.insert(f.path);
        // All folders are made here, before the threads start, so the writers need not create any.
        fs::create_directories((store / f.path).parent_path());
    }
    // One slot per file lets the threads report failures without a lock and keeps exceptions from
    // leaving them.
    std::vector<std::string> failed(result.files.size());
    ParallelFor(result.files.size(), 0, [&](size_t i) {
        const OutputFile& f = result.files[i];
        fs::path target = store / f.path;
        fs::path tmp = target;
        // The temporary file lies next to its target, so the rename stays within one file system
        // and replaces the old file in one step.
        tmp += ".tmp";
        try {
            if (f.image) {
                SavePng(*f.image, tmp.string());
            } else {
                std::ofstream out(tmp, std::ios::binary);
                out << f.text;
                // Closed before the check because buffered text may fail to reach the disk only at
                // this point.
                out.close();
                if (!out) throw ArtError(tmp.string() + ": cannot write the file");
            }
            std::error_code ec;
            fs::rename(tmp, target, ec);
            if (ec) throw ArtError(target.string() + ": cannot write the file (" + ec.message() + ")");
        } catch (const std::exception& e) {
            failed[i] = e.what();
        }
    });
    // Throws before anything is removed and before the stamp changes, so after a failure the old
    // list is still there for the next run.
    for (auto& e : failed)
        if (!e.empty()) throw ArtError(e);
    // What the last run made and this one does not: gone from the sources, gone from the store.
    if (std::ifstream old(stampFile); old) {
        for (std::string line; std::getline(old, line);) {
            // Skips files this run made as well as lines that could lead out of the store: joining
            // a path that starts with "/" drops the store's folder altogether.
            if (line.empty() || now.count(line) || line.find("..") != std::string::npos || line.starts_with("/"))
                continue;
            // The error is ignored on purpose; a file that is already gone is no reason to fail.
            std::error_code ec;
            fs::remove(store / line, ec);
        }
    }
    fs::create_directories(fs::path(stampFile).parent_path());
    // Written after everything else, so a fresh stamp means the outputs are in place. The set
    // keeps the lines sorted and free of duplicates.
    std::ofstream stamp(stampFile, std::ios::trunc);
    for (auto& p : now) stamp << p << "\n";
    if (!stamp) throw ArtError(stampFile + ": cannot write the stamp file");
}

}  // namespace art
