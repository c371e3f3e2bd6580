/*
 * Finds font files, opens them as faces of one style and pixel size, and packs each face's glyphs
 * into a texture that grows. Fonts::Get looks in the shared cache first; on a miss Resolve
 * supplies the file, settled once per set of sources, and SDL_ttf opens it. A face rasterises a
 * glyph when it is first asked for, reserves its place in the atlas and queues its pixels; Commit
 * writes the queue into the texture, so it must run before new glyphs are drawn.
 */
#include "engine/render/font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"

namespace engine {
namespace {

constexpr int kGap = 1;  // transparent pixels between glyphs, so linear sampling never bleeds

struct Resolved {
    bool done = false;
    std::string regular, bold;
    bool syntheticBold = false;  // the bold face is the regular file emboldened by SDL_ttf
};

// The weak pointer outlasts eviction, so Get can take back a face that is still in use instead of
// opening a second one with an atlas of its own.
struct CacheEntry {
    FontStyle style;
    int pixelSize;
    std::shared_ptr<FontFace> strong;  // held by the cache (null once evicted)
    std::weak_ptr<FontFace> weak;      // found again while a layout still holds it
    uint64_t lastUse;
};

struct State {
    Fonts::Sources sources;
    Resolved resolved;
    std::vector<CacheEntry> cache;
    uint64_t useCounter = 0;
    unsigned generation = 1;
    bool ttfFailed = false;
    bool noFontReported = false;
};

// Never destroyed: faces may be released by components during static destruction, and SDL_ttf
// must still be there then.
State& S() {
    static State* s = new State;
    return *s;
}

// A failed start is remembered and not tried again, so its error is logged once.
bool EnsureTtf() {
    State& s = S();
    if (TTF_WasInit()) return true;
    if (s.ttfFailed) return false;
    if (TTF_Init() != 0) {
        s.ttfFailed = true;
        Log::Error("Text: SDL_ttf could not start (", TTF_GetError(), "); text draws nothing");
        return false;
    }
    return true;
}

bool Opens(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    // A file that exists may still not be a font, so it is opened at a small size as a test and
    // closed again.
    TTF_Font* f = TTF_OpenFont(path.c_str(), 12);
    if (!f) return false;
    TTF_CloseFont(f);
    return true;
}

// Every DejaVu font below the search folders, the best fitting first.
std::vector<std::string> DejaVuCandidates(const std::vector<std::string>& folders, bool bold) {
    namespace fs = std::filesystem;
    struct C {
        int rank;
        std::string path;
    };
    std::vector<C> found;
    for (const std::string& folder : folders) {
        std::error_code ec;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                            ec);
        if (ec) continue;
        for (fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
            if (ec) break;
            std::error_code fe;
            if (!it->is_regular_file(fe)) continue;
            std::string name = it->path().filename().string();
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (lower.rfind("dejavu", 0) != 0 || lower.size() < 4 ||
                lower.compare(lower.size() - 4, 4, ".ttf") != 0)
                continue;
            bool isBold = lower.find("bold") != std::string::npos;
            bool plainSans = lower.rfind("dejavusans", 0) == 0 &&
                             lower.find("mono") == std::string::npos &&
                             lower.find("condensed") == std::string::npos &&
                             lower.find("oblique") == std::string::npos &&
                             lower.find("light") == std::string::npos;
            // Weight counts more than family. When bold is wanted, DejaVuSans-Bold.ttf ranks 0,
            // DejaVuSansMono-Bold.ttf 1, DejaVuSans.ttf 2 and DejaVuSansMono.ttf 3.
            int rank = (isBold == bold ? 0 : 2) + (plainSans ? 0 : 1);
            found.push_back({rank, it->path().string()});
        }
    }
    // The path breaks ties, so the choice does not depend on the order in which the file system
    // lists its entries.
    std::sort(found.begin(), found.end(), [](const C& a, const C& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.path < b.path;
    });
    std::vector<std::string> out;
    for (auto& c : found) out.push_back(c.path);
    return out;
}

// Returns the best candidate that really opens, or an empty string. With boldOnly, files without
// "Bold" in their name are passed over, so the caller can embolden its regular file instead of
// getting some other face of normal weight.
std::string FindFallback(const std::vector<std::string>& folders, bool bold, bool boldOnly) {
    for (const std::string& p : DejaVuCandidates(folders, bold)) {
        if (boldOnly) {
            std::string name = std::filesystem::path(p).filename().string();
            if (name.find("Bold") == std::string::npos) continue;
        }
        if (Opens(p)) return p;
    }
    return {};
}

// The answer, even an empty one, is kept until SetSources resets it, so the folders are not
// searched again for each face. If SDL_ttf cannot start, the unresolved state with its empty file
// names is returned. Regular is settled before bold because bold may fall back on it.
const Resolved& Resolve() {
    State& s = S();
    if (s.resolved.done || !EnsureTtf()) return s.resolved;
    Resolved r;
    r.done = true;
    if (Opens(s.sources.regular)) {
        r.regular = s.sources.regular;
    } else {
        r.regular = FindFallback(s.sources.searchFolders, false, false);
        if (r.regular.empty())
            Log::Error("Text: font ", s.sources.regular,
                       " cannot be opened and no DejaVu font was found; text draws nothing");
        else
            Log::Error("Text: font ", s.sources.regular, " cannot be opened; using ", r.regular);
    }
    if (Opens(s.sources.bold)) {
        r.bold = s.sources.bold;
    } else {
        r.bold = FindFallback(s.sources.searchFolders, true, true);
        // When both names are empty nothing more is logged, as the message about the regular font
        // has already said that text draws nothing.
        if (r.bold.empty() && !r.regular.empty()) {
            r.bold = r.regular;
            r.syntheticBold = true;
            Log::Error("Text: bold font ", s.sources.bold, " cannot be opened; emboldening ",
                       r.regular);
        } else if (!r.bold.empty()) {
            Log::Error("Text: bold font ", s.sources.bold, " cannot be opened; using ", r.bold);
        }
    }
    s.resolved = std::move(r);
    return s.resolved;
}

// Room for a few shelves of glyphs: a screen draws a handful of words at each size, and the
// atlas grows when more come, so a face costs what it shows.
int InitialAtlasSize(int pixelSize) {
    // Doubles from 128 until four glyph heights fit: size 20 needs 80 and stays at 128, size 40
    // needs 160 and gets 256, and size 160 needs 640 and gets 1024.
    int side = 128;
    while (side < pixelSize * 4 && side < 1024) side *= 2;
    return side;
}

}  // namespace

// --- FontFace ----------------------------------------------------------------------------

FontFace::FontFace(TTF_Font* font, FontStyle style, int pixelSize)
    : _font(font), _style(style), _pixelSize(pixelSize) {
    _ascent = TTF_FontAscent(font);
    _descent = TTF_FontDescent(font);
    _lineSkip = TTF_FontLineSkip(font);
    _atlasWidth = _atlasHeight = InitialAtlasSize(pixelSize);
    Bitmap b;
    b.width = _atlasWidth;
    b.height = _atlasHeight;
    // Transparent white, so that filtering at glyph edges never darkens the tint.
    b.rgba.assign(static_cast<size_t>(b.width) * b.height * 4, 255);
    // Every fourth byte is alpha; clearing just those leaves the colour white.
    for (size_t i = 3; i < b.rgba.size(); i += 4) b.rgba[i] = 0;
    _atlas = std::make_shared<Texture>(std::move(b), std::string("font atlas ") +
                                                         (style == FontStyle::Bold ? "bold " : "") +
                                                         std::to_string(pixelSize));
}

// The face owns the font it was constructed with and closes it here.
FontFace::~FontFace() {
    if (_font) TTF_CloseFont(_font);
}

// Each code point is worked out once; blank, failed and unplaced glyphs are stored too and are not
// tried again. The returned reference stays valid as more glyphs are added, since an unordered_map
// does not move its elements.
const GlyphInfo& FontFace::Glyph(char32_t cp) {
    if (auto it = _glyphs.find(cp); it != _glyphs.end()) return it->second;
    GlyphInfo g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    if (TTF_GlyphMetrics32(_font, static_cast<Uint32>(cp), &minx, &maxx, &miny, &maxy, &adv) == 0)
        g.advance = adv;
    // A glyph with an empty box, such as a space, is not rendered and keeps only its advance. If
    // the metrics call fails, the zeros also lead here, with an advance of 0.
    SDL_Surface* raw = maxx > minx && maxy > miny
                           ? TTF_RenderGlyph32_Blended(_font, static_cast<Uint32>(cp),
                                                       SDL_Color{255, 255, 255, 255})
                           : nullptr;
    // alphaAt below reads alpha from the top byte of a 32-bit pixel, so any other format is
    // converted first. The converted surface is a second one, which is why both may need freeing
    // at the end.
    SDL_Surface* s = raw && raw->format->format != SDL_PIXELFORMAT_ARGB8888
                         ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0)
                         : raw;
    if (s && SDL_LockSurface(s) == 0) {
        // The glyph's pen sits at x = -minx (when negative) and its baseline at the ascent,
        // lowered by any part of the glyph that rises above the ascent. Only the inked part
        // goes into the atlas.
        const int originX = std::max(0, -minx);
        // With an ascent of 30, a glyph reaching up to 33 has its baseline at row 33, and one
        // reaching 20 has it at row 30.
        const int baseline = std::max(0, maxy - _ascent) + _ascent;
        // The bounds start inside out, so a surface without any visible pixel fails the x1 >= x0
        // test and takes no atlas space.
        int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
        auto alphaAt = [s](int x, int y) -> uint8_t {
            const auto* row = reinterpret_cast<const Uint32*>(
                static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
            return static_cast<uint8_t>(row[x] >> 24);
        };
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                if (alphaAt(x, y)) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        if (x1 >= x0 && y1 >= y0) {
            int w = x1 - x0 + 1, h = y1 - y0 + 1;
            int ax = 0, ay = 0;
            if (Place(w, h, ax, ay)) {
                // Turns surface positions into offsets from the pen: with minx = -2 the pen is at
                // column 2, so ink starting at column 0 gets left = -2. With the baseline at row
                // 30 and the first inked row at 10, top is 20.
                g.left = x0 - originX;
                g.top = baseline - y0;
                g.width = w;
                g.height = h;
                g.atlasX = ax;
                g.atlasY = ay;
                // Only coverage is kept for now; the texture is left alone until Commit, so many
                // new glyphs cost one update.
                Pending p{ax, ay, w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h)};
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        p.alpha[static_cast<size_t>(y) * w + x] = alphaAt(x0 + x, y0 + y);
                _pending.push_back(std::move(p));
            } else if (!_fullReported) {
                // Logged once per face. The glyph keeps its advance but has no ink, so the text
                // around it is still spaced correctly.
                _fullReported = true;
                Log::Error("Text: the glyph atlas of size ", _pixelSize,
                           " is full; further glyphs are not drawn");
            }
        }
        SDL_UnlockSurface(s);
    }
    if (s && s != raw) SDL_FreeSurface(s);
    if (raw) SDL_FreeSurface(raw);
    return _glyphs.emplace(cp, g).first->second;
}

int FontFace::Kerning(char32_t left, char32_t right) {
    int k = TTF_GetFontKerningSizeGlyphs32(_font, static_cast<Uint32>(left),
                                           static_cast<Uint32>(right));
    // Errors come back negative too; a real kerning is never larger than the em.
    return std::abs(k) <= _pixelSize ? k : 0;
}

bool FontFace::Place(int w, int h, int& x, int& y) {
    // The gap is added to the right and below, so each slot separates itself from the next glyph
    // in its row and from the next shelf.
    const int pw = w + kGap, ph = h + kGap;
    for (;;) {
        // The lowest shelf that holds the glyph without wasting much of its height.
        Shelf* best = nullptr;
        // A slot 12 pixels high accepts shelves from 12 to 12 + 4 + 2 = 18 pixels; a taller shelf
        // is left for taller glyphs. Among those that fit and have width to spare, the lowest
        // wins.
        for (Shelf& sh : _shelves)
            if (sh.height >= ph && sh.height <= ph + ph / 3 + 2 && sh.x + pw <= _atlasWidth &&
                (!best || sh.height < best->height))
                best = &sh;
        if (best) {
            x = best->x;
            y = best->y;
            best->x += pw;
            return true;
        }
        // Shelves are stacked without holes, so the bottom edge of the last one is where free
        // space begins.
        int top = _shelves.empty() ? 0 : _shelves.back().y + _shelves.back().height;
        if (top + ph <= _atlasHeight && pw <= _atlasWidth) {
            _shelves.push_back({top, ph, pw});
            x = 0;
            y = top;
            return true;
        }
        // After growing, the search starts over, because a wider atlas may have made room on an
        // existing shelf and a taller one room for a new shelf. It ends when Grow refuses.
        if (!Grow()) return false;
    }
}

// Changes only the planned size; the texture follows in Commit. From 128 by 128 the height doubles
// to 256, then the width, and so on in turn up to kMaxAtlasSize on both sides. Space is added at
// the right and bottom, so places already given out stay valid.
bool FontFace::Grow() {
    if (_atlasWidth >= kMaxAtlasSize && _atlasHeight >= kMaxAtlasSize) return false;
    // Taller first: shelves already laid out then keep their width, and new ones open below.
    if (_atlasHeight <= _atlasWidth && _atlasHeight < kMaxAtlasSize)
        _atlasHeight *= 2;
    else
        _atlasWidth *= 2;
    _resized = true;
    return true;
}

void FontFace::Commit() {
    if (_pending.empty() && !_resized) return;
    const Bitmap& old = _atlas->GetImage();
    Bitmap img;
    if (_resized) {
        img.width = _atlasWidth;
        img.height = _atlasHeight;
        img.rgba.assign(static_cast<size_t>(img.width) * img.height * 4, 255);
        for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 0;
        // Copied row by row because the new rows may be longer; each pixel keeps its x and y, so
        // the atlas positions stored in GlyphInfo still hold.
        for (int y = 0; y < old.height; ++y)
            std::copy_n(old.Pixel(0, y), static_cast<size_t>(old.width) * 4, img.Pixel(0, y));
    } else {
        img = old;
    }
    for (const Pending& p : _pending)
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                uint8_t* px = img.Pixel(p.x + x, p.y + y);
                px[0] = px[1] = px[2] = 255;
                px[3] = p.alpha[static_cast<size_t>(y) * p.w + x];
            }
    _pending.clear();
    _resized = false;
    // Done last, since old refers to the image held by the texture. The Texture object itself
    // stays the same, so those who share it see the new glyphs.
    _atlas->SetImage(std::move(img));
}

// --- Fonts -------------------------------------------------------------------------------

std::shared_ptr<FontFace> Fonts::Get(FontStyle style, int pixelSize) {
    State& s = S();
    pixelSize = std::clamp(pixelSize, 1, FontFace::kMaxPixelSize);
    ++s.useCounter;
    for (CacheEntry& e : s.cache) {
        if (e.style != style || e.pixelSize != pixelSize) continue;
        // An evicted face that someone still holds becomes a cached one again.
        if (!e.strong) e.strong = e.weak.lock();
        if (e.strong) {
            e.lastUse = s.useCounter;
            return e.strong;
        }
    }
    const Resolved& r = Resolve();
    const std::string& file = style == FontStyle::Bold ? r.bold : r.regular;
    if (file.empty()) {
        // If SDL_ttf failed to start, EnsureTtf has already logged it. The flag keeps later calls
        // quiet until SetSources clears it.
        if (!s.noFontReported && !s.ttfFailed) Log::Error("Text: no font to draw with");
        s.noFontReported = true;
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
    if (!font) {
        if (!s.noFontReported)
            Log::Error("Text: font ", file, " cannot be opened: ", TTF_GetError());
        s.noFontReported = true;
        return nullptr;
    }
    if (style == FontStyle::Bold && r.syntheticBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    // make_shared cannot reach the private constructor, so the face is created with new. From here
    // on it owns the font.
    std::shared_ptr<FontFace> face(new FontFace(font, style, pixelSize));

    // Forget faces nobody holds any more, and let go of the least recently used beyond the cap.
    std::erase_if(s.cache, [](const CacheEntry& e) { return !e.strong && e.weak.expired(); });
    s.cache.push_back({style, pixelSize, face, face, s.useCounter});
    size_t held = 0;
    for (auto& e : s.cache) held += e.strong ? 1 : 0;
    // The new face carries the highest use count, so it is not the one chosen. Resetting strong
    // frees a face only if nobody else holds it; otherwise its entry stays, reachable through
    // weak.
    while (held > kMaxCachedFaces) {
        CacheEntry* oldest = nullptr;
        for (auto& e : s.cache)
            if (e.strong && (!oldest || e.lastUse < oldest->lastUse)) oldest = &e;
        oldest->strong.reset();
        --held;
    }
    // Evictions may have destroyed faces just now, so their dead entries are swept out as well.
    std::erase_if(s.cache, [](const CacheEntry& e) { return !e.strong && e.weak.expired(); });
    return face;
}

// Clearing resolved makes the next request look for files again. Faces held elsewhere survive with
// the old font, and the new generation number is how their holders can tell.
void Fonts::SetSources(Sources sources) {
    State& s = S();
    s.sources = std::move(sources);
    s.resolved = {};
    s.noFontReported = false;
    s.cache.clear();
    ++s.generation;
}

// For an emboldened bold style this is the regular file.
std::string Fonts::FileOf(FontStyle style) {
    const Resolved& r = Resolve();
    return style == FontStyle::Bold ? r.bold : r.regular;
}

unsigned Fonts::Generation() {
    return S().generation;
}

// Counts the faces held by the cache itself, not evicted ones that live on elsewhere.
size_t Fonts::CachedFaceCount() {
    size_t n = 0;
    for (auto& e : S().cache) n += e.strong ? 1 : 0;
    return n;
}

// The chosen files are kept, so faces are reopened without a new search; the generation still
// moves on, as with SetSources.
void Fonts::ClearCache() {
    S().cache.clear();
    ++S().generation;
}

}  // namespace engine
