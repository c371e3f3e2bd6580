/*
 * Turns the bytes of an SVG drawing into a set of named files in memory, and keeps such sets on
 * disk. Prepare reads and draws the SVG, gives each part a sprite, a collider and an outline,
 * joins the outlines into one silhouette and ties everything together in a template whose nodes
 * refer to each other by path. LoadCached and StoreCached hold one folder per drawing and
 * preparation version, with an index that lists its files. AddPictures runs the whole chain for
 * files from the command line: read, prepare, copy into the folder, store. Refusals travel as text
 * in the result structs.
 */
#include "my_pictures/prepare.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <numbers>
#include <random>
#include <sstream>
#include <system_error>

#include "engine/art/contour.h"
#include "engine/art/item_template.h"
#include "engine/art/silhouette.h"
#include "engine/art/svg_drawing.h"
#include "engine/art/svg_structure.h"
#include "engine/art/zones.h"
#include "engine/data/resource_store.h"

namespace MyPictures {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using namespace engine::art;

namespace {

constexpr double kColliderTolerance = 1.5;    // pixels, as the built-in items
// Finer than the collider's, because this outline is drawn and seen while the collider only has to
// catch the pointer.
constexpr double kSilhouetteTolerance = 0.3;

Json Vec2(Point p) { return Json::array({Round(p.x), Round(p.y)}); }
Json Vec3(Point p) { return Json::array({Round(p.x), Round(p.y), 0}); }

Json Node(const std::string& name, Point local, Json components, Json children = Json::array(), bool active = true) {
    Json j = Json::object();
    j["name"] = name;
    j["tag"] = "Untagged";
    j["active"] = active;
    j["transform"] = {{"position", Vec3(local)}, {"rotation", 0}, {"scale", Json::array({1, 1, 1})}};
    j["components"] = std::move(components);
    j["children"] = std::move(children);
    return j;
}

Json SpriteRenderer(const std::string& sprite, const std::string& layer, int order) {
    return {{"type", "SpriteRenderer"}, {"sprite", sprite}, {"sortingLayerName", layer}, {"sortingOrder", order}};
}

AlphaGrid AlphaOf(const ArgbPicture& img) {
    AlphaGrid g;
    g.width = img.width, g.height = img.height;
    g.alpha.resize(img.px.size());
    // Alpha is the top byte of a pixel: 0x80FF0000 gives 0x80, or 128.
    for (size_t i = 0; i < img.px.size(); ++i) g.alpha[i] = static_cast<uint8_t>(img.px[i] >> 24);
    return g;
}

// The middle of the part's world box. It serves directly as a local position, because the Parts
// node that holds the sprites stands at the origin.
Point Centre(const DrawnSvgPart& p) {
    Box b = p.World();
    return {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
}

// The finish: the picture hops gently once it is whole, like a built-in item's default.
Json HopController() {
    Json keys = Json::array();
    const int steps = 24;
    for (int i = 0; i <= steps; ++i) {
        double t = 2.0 * i / steps;
        // The height swings between 0 and 0.3 and so never dips below the resting place: 0.15 at
        // step 0, 0.3 at step 6, 0 at step 18. Step 24 repeats step 0, which lets the loop close
        // without a jump.
        keys.push_back(Json::array({Round(t), Round(0.15 + 0.15 * std::sin(2 * std::numbers::pi * i / steps))}));
    }
    Json rot = Json::array();
    for (int i = 0; i <= steps; ++i) {
        double t = 2.0 * i / steps;
        // A quarter turn ahead of the height: the tilt is 3 at step 0 and 0 at step 6, so the
        // picture is upright at its highest and lowest points and leans most in between.
        rot.push_back(Json::array({Round(t), Round(3 * std::sin(2 * std::numbers::pi * (double(i) / steps + 0.25)))}));
    }
    // The length must match the time of the last key, 2.0 * 24 / 24 = 2.
    Json clip = {{"length", 2},
                 {"curves", Json::array({{{"path", "Parts"}, {"property", "position.y"}, {"keys", keys}},
                                         {{"path", "Parts"}, {"property", "rotation"}, {"keys", rot}}})}};
    Json state = {{"name", "hop"}, {"clipData", clip}, {"speed", 1.0}, {"loop", true}};
    return {{"$type", "AnimatorController"},
            {"defaultState", "hop"},
            {"states", Json::array({state})},
            {"transitions", Json::array()}};
}

}  // namespace

// A linear search by exact name. The pointer leads into files, so it holds only as long as that
// vector is not changed; null when there is no such file.
const std::string* Prepared::File(std::string_view name) const {
    for (auto& [n, bytes] : files)
        if (n == name) return &bytes;
    return nullptr;
}

std::string Sha256Hex(std::string_view bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    // High half of the byte first, so 0x4f becomes "4f" and the 32 bytes become 64 characters.
    for (unsigned i = 0; i < len; ++i) out += hex[md[i] >> 4], out += hex[md[i] & 15];
    return out;
}

// Prepare writes this path into the template, so whoever puts the sprites into the store must use
// the same one. The cache folders use the full hash instead.
std::string SpriteFolder(const std::string& sha) { return "Sprites/MyPictures/" + sha.substr(0, 16); }

std::string KeyOf(const fs::path& file) { return file.stem().string(); }

bool IsPictureName(const std::string& name) {
    // The length check also keeps size() - 4 below from wrapping on short names; the shortest name
    // accepted is one like "a.svg".
    if (name.empty() || name[0] == '.' || name.size() <= 4) return false;
    std::string ext = name.substr(name.size() - 4);
    // Upper case counts too, as in "CAT.SVG". The unsigned char matters: tolower is undefined for
    // negative values, which the bytes of a UTF-8 name can be.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".svg";
}

PrepareResult Prepare(std::string_view bytes) {
    PrepareResult r;
    SvgReadResult read = ReadSvgStructure(bytes);
    if (!read.drawing) {
        r.error = read.error;
        return r;
    }
    Prepared out;
    out.sha = Sha256Hex(bytes);
    const std::string folder = SpriteFolder(out.sha);
    try {
        DrawnSvg drawn = DrawSvg(*read.drawing);

        // Parts and details, in document order; only parts are dragged and outlined.
        Json partsChildren = Json::array(), partList = Json::array();
        std::vector<std::pair<std::vector<Loop>, Point>> outlines;
        Box picture;
        // These bounds, in pixels with y upwards, start inside out so that the first part sets all
        // four. They cover parts only and size the silhouette, while the box above also takes in
        // details and is what the zones are laid out from.
        int gx0 = std::numeric_limits<int>::max(), gx1 = std::numeric_limits<int>::min();
        int gyTop = std::numeric_limits<int>::min(), gyBot = std::numeric_limits<int>::max();
        int partIndex = 0, detailIndex = 0;
        for (const DrawnSvgPart& p : drawn.parts) {
            picture.Add(p.World());
            const int order = static_cast<int>(p.order);
            if (p.detail) {
                // Parts and details are counted apart: a part, a detail and a part become part0,
                // detail0 and part1.
                std::string n = "detail" + std::to_string(detailIndex++);
                out.files.push_back({n + ".png", EncodeArgbPng(p.img)});
                // Drawn in place from the start, among the placed parts in document order, and
                // carried along by the finishing animation with them.
                partsChildren.push_back(Node(n, Centre(p), Json::array({SpriteRenderer(folder + "/" + n, "FinishItem", order)})));
                // A detail gets no collider, outline or list entry and does not count towards the
                // zones.
                continue;
            }
            // The increment happens here, so the _id below is one more than the number in the
            // name: part0 has _id 1. The path must stay in step with the node names, since the
            // components find each other through it.
            std::string n = "part" + std::to_string(partIndex++), path = "Parts/" + n;
            AlphaGrid alpha = AlphaOf(p.img);
            std::vector<Loop> collider = ColliderFromAlpha(alpha, kColliderTolerance);
            // Without a collider the part could never be picked up and the puzzle never finished,
            // so the whole drawing is refused; the catch below turns this into the error text.
            if (collider.empty())
                throw ArtError("part " + p.id + " is too faint to take a tap (nothing in it is more than half opaque)");
            out.files.push_back({n + ".png", EncodeArgbPng(p.img)});
            Json paths = Json::array();
            for (auto& l : collider) {
                Json pts = Json::array();
                for (auto& q : l) pts.push_back(Vec2(q));
                paths.push_back(std::move(pts));
            }
            Json comps = Json::array({
                {{"type", "ItemPart"},
                 {"_id", partIndex},
                 {"_sprite", path + ":SpriteRenderer"},
                 {"_dragPart", path + ":DragParts"},
                 {"_focusObject", path + ":FocusObject"},
                 {"dragLayer", "DragItem"},
                 {"startLayer", "Default"},
                 {"finishLayer", "FinishItem"}},
                SpriteRenderer(folder + "/" + n, "Default", order),
                {{"type", "PolygonCollider2D"}, {"paths", std::move(paths)}},
                {{"type", "DragParts"}, {"_secMove", 2}},
                {{"type", "FocusObject"}, {"_enable", true}},
                {{"type", "ColorAnim"},
                 {"_sprite", path + ":SpriteRenderer"},
                 {"_fromColor", Json::array({1, 0.86, 0.62, 1})},
                 {"_ToColorColor", Json::array({1, 1, 1, 1})},
                 {"_sec", 0.5}},
            });
            partsChildren.push_back(Node(n, Centre(p), std::move(comps)));
            partList.push_back(path + ":ItemPart");
            // The outline is still in the part's own pixels. Its corner is kept beside it, because
            // the silhouette's origin is known only after the last part.
            outlines.push_back({TraceOutline(alpha, kSilhouetteTolerance, 1.0), Point{double(p.gx0), double(p.gyTop)}});
            gx0 = std::min(gx0, p.gx0), gx1 = std::max(gx1, p.gx0 + p.img.width);
            // y grows upwards but images run downwards, so the lower edge is the top minus the
            // height: a top of 80 and a height of 30 give 50.
            gyTop = std::max(gyTop, p.gyTop), gyBot = std::min(gyBot, p.gyTop - p.img.height);
        }

        // The silhouette: each part's own outline in part order, standing at the origin.
        ArgbPicture sil;
        sil.width = gx1 - gx0, sil.height = gyTop - gyBot;
        sil.px.assign(static_cast<size_t>(sil.width) * sil.height, 0);
        // From world pixels to an offset from the silhouette's top left corner, with y turned
        // over: with gx0 = -100 and gyTop = 80, a part at (-40, 50) lands at (60, 30).
        for (auto& [loops, at] : outlines) at = Point{at.x - gx0, gyTop - at.y};
        DrawSilhouette(sil.px.data(), sil.width, sil.height, sil.width * 4, outlines, SilhouetteStyle{});
        out.files.push_back({"silhouette.png", EncodeArgbPng(sil)});
        // Dividing by 2.0 keeps the half pixel of an odd sum: edges -3 and 4 have their middle at
        // 0.5. The result is in world units, like the other node positions.
        Point silCentre{(gx0 + gx1) / 2.0 / kPixelsPerUnit, (gyTop + gyBot) / 2.0 / kPixelsPerUnit};

        std::vector<std::string> warnings;
        std::vector<ZoneSource> zones = AutoZones(picture, static_cast<size_t>(partIndex), "the drawing", warnings);
        Json zoneNodes = Json::array(), zoneList = Json::array();
        for (size_t k = 0; k < zones.size(); ++k) {
            const ZoneSource& z = zones[k];
            zoneNodes.push_back(Node("zone" + std::to_string(k), z.position,
                                     Json::array({{{"type", "PartZone"},
                                                   {"_direction", Vec2(z.direction)},
                                                   {"_size", Vec2(z.size)},
                                                   {"_marginTopRight", Vec2(z.marginTopRight)},
                                                   {"_marginBottomLeft", Vec2(z.marginBottomLeft)}}})));
            // The path has to match the node's name and its parent "Zones" in the template below.
            zoneList.push_back("Zones/zone" + std::to_string(k) + ":PartZone");
        }

        const std::string anim = "Animations/MyPictures/" + out.sha.substr(0, 16);
        // References here start at the root, so ":Animator" with an empty path means the root's
        // own component. The Animator starts disabled, so the hop does not run while the puzzle is
        // being solved.
        Json rootComps = Json::array({
            engine::art::ItemObjComponent(std::move(partList), std::move(zoneList)),
            {{"type", "FocusController"}},
            {{"type", "DefaultAnim"}, {"_animator", ":Animator"}, {"_hideObjects", Json::array({"Silhouette"})}},
            {{"type", "Animator"}, {"enabled", false}, {"controller", anim}},
        });
        // These names are used elsewhere as text: "Silhouette" in _hideObjects, "Parts" in the
        // part paths and the hop's curves, "Zones" in the zone list. Renaming a node means
        // changing those too. Order -100 is meant to keep the silhouette behind the parts on the
        // same layer.
        Json children = Json::array({
            Node("Silhouette", silCentre, Json::array({SpriteRenderer(folder + "/silhouette", "Default", -100)})),
            Node("Parts", {}, Json::array(), std::move(partsChildren)),
            Node("Zones", {}, Json::array(), std::move(zoneNodes)),
            Node("FinishZones", {}, Json::array()),
            Node("Decor", {}, Json::array()),
        });
        Json tpl = {{"$type", "Template"}, {"root", Node("Item", {}, std::move(rootComps), std::move(children))}};
        out.files.push_back({"item.json", tpl.dump()});
        out.files.push_back({"anim.json", HopController().dump()});
        out.files.push_back({"icon.png", EncodeArgbPng(drawn.icon)});
        out.files.push_back({"icon.json", std::to_string(drawn.iconPivotY)});
    } catch (const ArtError& e) {
        // The half-filled result is dropped here, so a caller sees either a complete set of files
        // or an error.
        r.error = e.what();
        return r;
    } catch (const std::bad_alloc&) {
        r.error = "out of memory";
        return r;
    }
    r.prepared = std::move(out);
    return r;
}

FileRead ReadPictureFile(const fs::path& file) {
    FileRead r;
    // O_NONBLOCK keeps the open from hanging on a pipe that has no writer. O_NOFOLLOW makes a link
    // fail with ELOOP, which the message below relies on.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        r.error = errno == ELOOP ? "it is a link, not a file" : std::string("it cannot be opened (") + std::strerror(errno) + ")";
        return r;
    }
    struct stat st {};
    // Asked of the open descriptor, not the path, so the answer is about the very file that is
    // read even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        r.error = std::string("it cannot be looked at (") + std::strerror(errno) + ")";
        ::close(fd);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.error = S_ISDIR(st.st_mode)    ? "it is a folder, not a file"
                  : S_ISFIFO(st.st_mode) ? "it is a pipe, not a file"
                                         : "it is not a regular file";
        ::close(fd);
        return r;
    }
    // Checked before the buffer is made, so the limit also bounds the memory taken.
    if (static_cast<uint64_t>(st.st_size) > kMaxSvgBytes) {
        r.error = "the file is larger than " + std::to_string(kMaxSvgBytes >> 20) + " MB";
        ::close(fd);
        return r;
    }
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        // A read may return less than asked, hence the loop. A file that shrank ends it early with
        // got too small, which the check after the loop refuses.
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    // One byte more would mean it grew while being read: not the file that was looked at.
    char extra;
    bool grew = got == bytes.size() && ::read(fd, &extra, 1) > 0;
    ::close(fd);
    if (got != bytes.size() || grew) {
        r.error = "the file changed while it was read";
        return r;
    }
    r.bytes = std::move(bytes);
    return r;
}

namespace {
// With version 1 the folder is "<sha>-v1". After a version change the old folders are simply no
// longer found.
fs::path EntryDir(const fs::path& cacheDir, const std::string& sha) {
    return cacheDir / (sha + "-v" + std::to_string(kPreparationVersion));
}
bool WriteWhole(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the state is tested, so that a failure to flush the last bytes, as on a full
    // disk, counts too.
    out.close();
    return static_cast<bool>(out);
}
}  // namespace

std::optional<Prepared> LoadCached(const fs::path& cacheDir, const std::string& sha) {
    fs::path dir = EntryDir(cacheDir, sha);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return std::nullopt;
    std::ifstream index(dir / "index", std::ios::binary);
    if (!index) return std::nullopt;
    Prepared p;
    p.sha = sha;
    std::string name;
    while (std::getline(index, name)) {
        // Each line must be a plain name inside this folder. One bad name or unreadable file
        // discards the whole entry, and the caller gets the same answer as for a picture never
        // stored.
        if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') return std::nullopt;
        std::optional<std::string> bytes = engine::ResourceStore::ReadFile(dir / name);
        if (!bytes) return std::nullopt;
        p.files.push_back({name, std::move(*bytes)});
    }
    if (!p.File("item.json") || !p.File("icon.png") || !p.File("silhouette.png")) return std::nullopt;
    return p;
}

bool StoreCached(const fs::path& cacheDir, const Prepared& p) {
    std::error_code ec;
    fs::create_directories(cacheDir, ec);
    fs::path final = EntryDir(cacheDir, p.sha);
    // The name comes from the drawing's hash and the version, so an existing folder already stands
    // for this picture and is left as it is.
    if (fs::is_directory(final, ec)) return true;
    std::random_device rd;
    // The random number keeps two writers of the same picture out of each other's folder, and
    // being inside cacheDir keeps the rename within one directory.
    fs::path tmp = cacheDir / (".tmp-" + p.sha.substr(0, 16) + "-" + std::to_string(rd()));
    if (!fs::create_directory(tmp, ec)) return false;
    std::string index;
    bool ok = true;
    for (auto& [name, bytes] : p.files) {
        // After the first failure nothing more is written; the folder is then removed below.
        ok = ok && WriteWhole(tmp / name, bytes);
        index += name + "\n";
    }
    ok = ok && WriteWhole(tmp / "index", index);
    // Only now does the entry get the name LoadCached looks for, so a half-written one is never
    // read. A folder with files in it is not replaced by the rename, which fails instead.
    if (ok) fs::rename(tmp, final, ec);
    if (!ok || ec) {
        fs::remove_all(tmp, ec);
        return fs::is_directory(final, ec);  // another writer may have got there first
    }
    return true;
}

void RemoveCached(const fs::path& cacheDir, const std::string& sha) {
    std::error_code ec;
    fs::remove_all(EntryDir(cacheDir, sha), ec);
}

int AddPictures(const fs::path& dataDir, const std::vector<std::string>& files, std::FILE* out) {
    const fs::path folder = dataDir / kFolderName;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        std::fprintf(out, "the folder %s cannot be made\n", folder.string().c_str());
        return 1;
    }
    bool all = true;
    for (const std::string& f : files) {
        fs::path src(f);
        FileRead read = ReadPictureFile(src);
        // A refusal is printed and remembered for the return value, but the remaining files still
        // get their turn.
        auto refuse = [&](const std::string& why) {
            std::fprintf(out, "%s: not added: %s\n", f.c_str(), why.c_str());
            all = false;
        };
        if (!read.bytes) {
            refuse(read.error);
            continue;
        }
        // Prepared before anything is copied, so a drawing that cannot be played never reaches the
        // folder.
        PrepareResult prep = Prepare(*read.bytes);
        if (!prep.prepared) {
            refuse(prep.error);
            continue;
        }
        // A name of its own in the folder: name.svg, name-2.svg, name-3.svg, ...
        std::string stem = src.stem().string();
        // IsPictureName passes over names with a leading dot, so ".cat.svg" is stored as
        // "picture.cat.svg".
        if (stem.empty() || stem[0] == '.') stem = "picture" + stem;
        fs::path dest;
        for (int n = 1;; ++n) {
            dest = folder / (stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".svg");
            // symlink_status looks at the link itself, so even a link that leads nowhere counts as
            // a taken name.
            if (!fs::exists(fs::symlink_status(dest, ec))) break;
        }
        // For "cat.svg" this is ".cat.svg.part", which IsPictureName refuses, so a scan does not
        // pick up a file that is still being written.
        fs::path tmp = folder / ("." + dest.filename().string() + ".part");
        if (!WriteWhole(tmp, *read.bytes)) {
            fs::remove(tmp, ec);
            refuse("it cannot be written into " + folder.string());
            continue;
        }
        // The rename does not replace a name taken meanwhile.
        if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, dest.c_str(), RENAME_NOREPLACE) != 0) {
            fs::remove(tmp, ec);
            refuse(std::string("it cannot be put into place (") + std::strerror(errno) + ")");
            continue;
        }
        // The result is not needed: the picture is already in its place, and the store only saves
        // preparing it again.
        StoreCached(dataDir / kCacheFolderName, *prep.prepared);
        std::fprintf(out, "%s: added as %s\n", f.c_str(), dest.string().c_str());
    }
    return all ? 0 : 1;
}

}  // namespace MyPictures
