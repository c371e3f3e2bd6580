#include <SDL.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backend/backend.h"
#include "engine/backend/window_place.h"
#include "engine/core/engine.h"
#include "engine/core/frame_stats.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/preferences.h"
#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/render/draw_pass.h"
#include "engine/render/drawn_copies.h"
#include "engine/render/render_device.h"
#include "engine/render/screen.h"
#include "engine/render/screenshots.h"
#include "engine/render/soft_blit.h"
#include "engine/render/still_frames.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"

namespace engine {
namespace {

SDL_Color ToSdl(Color c) {
    return {c.R8(), c.G8(), c.B8(), c.A8()};
}

// SDL's software renderer drops triangles that reach outside the target; clip them to it first
// (Sutherland-Hodgman against the four edges, interpolating texture coordinates and colour).
void ClipTriangle(const Vertex* tri, float w, float h, std::vector<Vertex>& outVerts,
                  std::vector<int>& outIdx) {
    std::vector<Vertex> poly(tri, tri + 3), next;
    auto lerp = [](const Vertex& a, const Vertex& b, float t) {
        return Vertex{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.u + (b.u - a.u) * t,
                      a.v + (b.v - a.v) * t,
                      {a.color.r + (b.color.r - a.color.r) * t, a.color.g + (b.color.g - a.color.g) * t,
                       a.color.b + (b.color.b - a.color.b) * t, a.color.a + (b.color.a - a.color.a) * t}};
    };
    for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
        auto dist = [&](const Vertex& v) {
            switch (edge) {
                case 0: return v.x;
                case 1: return w - v.x;
                case 2: return v.y;
                default: return h - v.y;
            }
        };
        next.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const Vertex& a = poly[i];
            const Vertex& b = poly[(i + 1) % poly.size()];
            float da = dist(a), db = dist(b);
            if (da >= 0) next.push_back(a);
            if ((da >= 0) != (db >= 0)) next.push_back(lerp(a, b, da / (da - db)));
        }
        poly.swap(next);
    }
    if (poly.size() < 3) return;
    int base = static_cast<int>(outVerts.size());
    outVerts.insert(outVerts.end(), poly.begin(), poly.end());
    for (size_t i = 1; i + 1 < poly.size(); ++i) {
        outIdx.push_back(base);
        outIdx.push_back(base + static_cast<int>(i));
        outIdx.push_back(base + static_cast<int>(i) + 1);
    }
}

// SDL's software renderer faults or smears on large textured triangles (its edge arithmetic
// overflows); halve each triangle across its longest edge until it spans at most `maxSide`
// pixels each way.
void SplitLarge(const Vertex& a, const Vertex& b, const Vertex& c, float maxSide, int depth,
                std::vector<Vertex>& outVerts, std::vector<int>& outIdx) {
    float w = std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x});
    float h = std::max({a.y, b.y, c.y}) - std::min({a.y, b.y, c.y});
    if ((w <= maxSide && h <= maxSide) || depth >= 12) {
        int base = static_cast<int>(outVerts.size());
        outVerts.insert(outVerts.end(), {a, b, c});
        outIdx.insert(outIdx.end(), {base, base + 1, base + 2});
        return;
    }
    auto len = [](const Vertex& p, const Vertex& q) { return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y); };
    auto mid = [](const Vertex& p, const Vertex& q) {
        return Vertex{(p.x + q.x) / 2, (p.y + q.y) / 2, (p.u + q.u) / 2, (p.v + q.v) / 2,
                      {(p.color.r + q.color.r) / 2, (p.color.g + q.color.g) / 2, (p.color.b + q.color.b) / 2,
                       (p.color.a + q.color.a) / 2}};
    };
    float ab = len(a, b), bc = len(b, c), ca = len(c, a);
    if (ab >= bc && ab >= ca) {
        Vertex m = mid(a, b);
        SplitLarge(a, m, c, maxSide, depth + 1, outVerts, outIdx);
        SplitLarge(m, b, c, maxSide, depth + 1, outVerts, outIdx);
    } else if (bc >= ca) {
        Vertex m = mid(b, c);
        SplitLarge(a, b, m, maxSide, depth + 1, outVerts, outIdx);
        SplitLarge(a, m, c, maxSide, depth + 1, outVerts, outIdx);
    } else {
        Vertex m = mid(c, a);
        SplitLarge(a, b, m, maxSide, depth + 1, outVerts, outIdx);
        SplitLarge(m, b, c, maxSide, depth + 1, outVerts, outIdx);
    }
}

constexpr float kSoftwareMaxTriangle = 192;
constexpr uint64_t kStillTickMs = 100;
constexpr uint64_t kHiddenTickMs = 250;
// How long a new window waits for the window manager to tell its frame before it is placed
// as if it had none.
constexpr uint64_t kFrameWaitMs = 500;
// A moved or resized window is stored once it has been still this long (and at exit).
constexpr uint64_t kPlaceSaveDelayMs = 1000;

// Copies at drawn size unused for this many drawn frames go (about five seconds of motion).
constexpr uint64_t kCopyIdleFrames = 300;
constexpr size_t kMinCopyBudget = 24u << 20;
// A copy is made by scaling the whole drawn rectangle once; beyond this it is drawn as it comes.
constexpr size_t kMaxCopyPixels = 16u << 20;
constexpr size_t kTrimAfterBytes = 8u << 20;
constexpr int kTrimWaitFrames = 30;
// Pixels of a picture converted for the device in one go when that work is spread: a few ms.
constexpr size_t kFillPixels = 1u << 20;
// Pixels of a copy at drawn size scaled in one band when that work is spread (the window scaler
// takes some 15 ns a pixel): a few ms.
constexpr size_t kScaleBandPixels = 256u << 10;

class SdlDevice final : public RenderDevice {
public:
    // `target` is the pixel format of what the software renderer draws into.
    // `window` or `surface` is what the software renderer draws into (for pixels written directly).
    SdlDevice(SDL_Renderer* r, bool software, Uint32 target, SDL_Window* window, SDL_Surface* surface)
        : _r(r), _clipOffscreen(software), _window(window), _surface(surface),
          _opaqueFormat(target == SDL_PIXELFORMAT_RGB888 ? target : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888)),
          _copies([](void* h) { if (h) SDL_DestroyTexture(static_cast<SDL_Texture*>(h)); }, kMinCopyBudget,
                  kCopyIdleFrames) {}

    ~SdlDevice() override {
        for (const Filling& f : _filling) SDL_DestroyTexture(f.tex);
        DropMaking();
    }

    int Width() const override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(_r, &w, &h);
        return w;
    }
    int Height() const override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(_r, &w, &h);
        return h;
    }

    // On the software renderer the clear waits for the first drawing: a frame that begins with
    // an opaque picture covering the whole screen (a background) needs none.
    void Clear(Color c) override {
        _pendingClear = ToSdl(c);
        if (!_clipOffscreen) FlushClear();
    }

    void DrawTriangles(const Texture* texture, const std::vector<Vertex>& vertices,
                       const std::vector<int>& indices, BlendMode blend) override {
        if (vertices.empty() || indices.empty()) return;
        if (_clipOffscreen && texture && TryBlitQuads(texture, vertices, indices, blend)) return;
        FlushClear();
        SDL_Texture* tex = texture ? Upload(texture) : nullptr;
        if (texture && !tex) return;
        const std::vector<Vertex>* vs = &vertices;
        const std::vector<int>* is = &indices;
        float w = static_cast<float>(Width()), h = static_cast<float>(Height());
        bool outside = false;
        for (const Vertex& v : vertices) outside |= v.x < 0 || v.y < 0 || v.x > w || v.y > h;
        if (outside && _clipOffscreen) {
            _clipVerts.clear();
            _clipIdx.clear();
            for (size_t t = 0; t + 2 < indices.size(); t += 3) {
                Vertex tri[3] = {vertices[indices[t]], vertices[indices[t + 1]], vertices[indices[t + 2]]};
                ClipTriangle(tri, w, h, _clipVerts, _clipIdx);
            }
            if (_clipIdx.empty()) return;
            vs = &_clipVerts;
            is = &_clipIdx;
        }
        if (_clipOffscreen && tex) {
            bool large = false;
            for (size_t t = 0; t + 2 < is->size() && !large; t += 3) {
                const Vertex &a = (*vs)[(*is)[t]], &b = (*vs)[(*is)[t + 1]], &c = (*vs)[(*is)[t + 2]];
                large = std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x}) > kSoftwareMaxTriangle ||
                        std::max({a.y, b.y, c.y}) - std::min({a.y, b.y, c.y}) > kSoftwareMaxTriangle;
            }
            if (large) {
                _splitVerts.clear();
                _splitIdx.clear();
                for (size_t t = 0; t + 2 < is->size(); t += 3)
                    SplitLarge((*vs)[(*is)[t]], (*vs)[(*is)[t + 1]], (*vs)[(*is)[t + 2]], kSoftwareMaxTriangle, 0,
                               _splitVerts, _splitIdx);
                vs = &_splitVerts;
                is = &_splitIdx;
            }
        }
        _verts.resize(vs->size());
        for (size_t i = 0; i < vs->size(); ++i) {
            const Vertex& v = (*vs)[i];
            _verts[i].position = {v.x, v.y};
            _verts[i].color = ToSdl(v.color);
            _verts[i].tex_coord = {v.u, v.v};
        }
        SDL_BlendMode mode = blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        if (tex) SDL_SetTextureBlendMode(tex, mode);
        SDL_SetRenderDrawBlendMode(_r, mode);
        SDL_RenderGeometry(_r, tex, _verts.data(), static_cast<int>(_verts.size()), is->data(),
                           static_cast<int>(is->size()));
    }

    void SetClip(std::optional<Rect> rect) override {
        _gameClip = rect;
        ApplyClip();
    }

    bool KeepsPixels() const override { return _clipOffscreen && _partial; }
    void SetDamage(std::optional<PixelRect> rect) override {
        FlushClear();  // a clear made under the last rectangle fills that one
        _damage = rect;
        ApplyClip();
    }

    std::optional<Bitmap> ReadPixels() override {
        FlushClear();
        Bitmap img;
        img.width = Width();
        img.height = Height();
        if (img.width <= 0 || img.height <= 0) return std::nullopt;
        img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
        if (SDL_RenderReadPixels(_r, nullptr, SDL_PIXELFORMAT_ABGR8888, img.rgba.data(), img.width * 4) != 0) {
            Log::Error("Screen read-back failed: ", SDL_GetError());
            return std::nullopt;
        }
        return img;
    }

    void Present() override {
        FlushClear();
        SDL_RenderPresent(_r);
        AfterPresent();
    }

    // The window gets only these parts of its surface; the rest of it is what it showed.
    void PresentRects(std::span<const PixelRect> rects) override {
        FlushClear();
        SDL_RenderFlush(_r);
        if (_window && !rects.empty()) {
            _sdlRects.clear();
            for (const PixelRect& r : rects) _sdlRects.push_back({r.x, r.y, r.w, r.h});
            SDL_UpdateWindowSurfaceRects(_window, _sdlRects.data(), static_cast<int>(_sdlRects.size()));
        }
        AfterPresent();
    }

    // Drawing only what changed can be turned off (a test compares both ways).
    void SetPartial(bool on) { _partial = on; }
    uint64_t AfreshDraws() const override { return _afresh; }

    void AfterPresent() {
        // Room for three screens of copies: a background, a cover and the parts on them.
        size_t screen = static_cast<size_t>(std::max(0, Width())) * std::max(0, Height()) * 4;
        _copies.SetBudget(std::max(kMinCopyBudget, 3 * screen));
        _copies.EndFrame();
        // Pictures are large blocks the allocator keeps for reuse; once many have gone, give
        // their pages back so resident memory follows what is held.
        _freedSinceTrim += _copies.TakeFreedBytes();
        // Trimming takes some 5 ms: a window does it while it waits for the next frame, off
        // screen a frame with time to spare does (SpareTime), or this one once many frames
        // in a row had none.
        if (_freedSinceTrim < kTrimAfterBytes || _window) return;
        if (++_trimWaited > kTrimWaitFrames) TidyUp();
    }

    // After a scene change the last scene's pages go back before the new scene's pictures
    // decode beside them, but not in the frame that loaded the scene (it has work enough): a
    // window's in WaitForWork, off screen in the next frame, held back for the pictures.
    void SpareTime() override {
        if (!_window) TidyUp();
    }

    // Work that can wait until a frame is on screen.
    void TidyUp() {
        if (_freedSinceTrim < kTrimAfterBytes) return;
        malloc_trim(0);
        _freedSinceTrim = 0;
        _trimWaited = 0;
    }

    size_t Prepare(const Texture* texture, size_t pixels) override { return texture ? Fill(texture, pixels) : 0; }

    // What the first draw of these triangles would make, one piece a call: the picture's own
    // copy when the draw reads it, else a copy at a drawn size that draw would make.
    Prepared PrepareDraw(const Texture* texture, std::span<const Vertex> v, std::span<const int> idx,
                         size_t pixels) override {
        if (!texture) return {};
        const unsigned version = texture->version;
        // The picture itself, when the draw needs it and the device has none (yet, or any more:
        // it went while only copies of it were drawn, and decodes again on a worker).
        auto source = [&]() -> Prepared {
            if (_copies.Source(texture, version)) return {};
            if (!texture->PrefetchAgain()) return {0, true};
            return {Fill(texture, pixels)};
        };
        bool anyTurned = false;
        if (!_clipOffscreen || !SortQuads(v, idx, anyTurned) || (anyTurned && !DirectSurface()) ||
            !texture->PictureKnown())
            return source();
        const int pw = texture->PictureWidth(), ph = texture->PictureHeight();
        const bool reduced = texture->PictureReduced();
        const SDL_Rect screen{0, 0, Width(), Height()};
        bool needSource = false;  // some quad is drawn from the picture itself
        for (size_t q = 0; q < _upright.size(); ++q) {
            Placed place;
            DrawnCopies::Key key;
            if (_isTurned[q]) {
                needSource = true;
            } else if (!Place(_upright[q], pw, ph, screen, place)) {
                continue;
            } else if (!CopyKey(place, reduced, key)) {
                needSource = true;
            } else if (!_copies.Find(texture, version, key)) {
                // Only what the draw itself would copy: a size that changes every frame is not.
                if (_copies.WouldWant(texture, version, key)) {
                    if (!_copies.Source(texture, version)) return source();  // what the copy is made from
                    // A step larger than this one may make waits for a step of its own.
                    const Step made = CopyStep(texture, key, pixels);
                    if (made.waiting) return {0, true};
                    if (made.made > 0) return {made.made};
                    if (_copies.Find(texture, version, key)) continue;
                }
                needSource = true;
            }
        }
        return needSource ? source() : Prepared{};
    }

    bool WholeDrawnSize(const Texture* texture, std::span<const Vertex> v, std::span<const int> idx, int& width,
                        int& height) override {
        bool anyTurned = false;
        if (!texture || !_clipOffscreen || !texture->smooth || !SortQuads(v, idx, anyTurned) || anyTurned) return false;
        const int pw = texture->Width(), ph = texture->Height();
        const SDL_Rect screen{0, 0, Width(), Height()};
        // Every quad that shows draws the whole picture at one size (a sky drawn twice, side by
        // side, mirrored or not, a pixel wider one time than the other where its edges fall):
        // each copy is then made from the picture at that size, the largest of them.
        int w = 0, h = 0;
        for (const Upright& quad : _upright) {
            Placed place;
            DrawnCopies::Key key;
            if (!Place(quad, pw, ph, screen, place)) continue;
            if (!CopyKey(place, false, key) || key.sx != 0 || key.sy != 0 || key.sw != pw || key.sh != ph ||
                (w > 0 && (std::abs(key.dw - w) > 2 || std::abs(key.dh - h) > 2)))
                return false;
            w = std::max(w, key.dw);
            h = std::max(h, key.dh);
        }
        if (w <= 0) return false;
        width = w;
        height = h;
        return true;
    }

    void Forget(const Texture* texture) override {
        if (_making && _making->texture == texture) DropMaking();
        _copies.Forget(texture);
        _freedSinceTrim += _copies.TakeFreedBytes();
        for (auto it = _filling.begin(); it != _filling.end(); ++it)
            if (it->texture == texture) {
                SDL_DestroyTexture(it->tex);
                _filling.erase(it);
                break;
            }
    }

    SdlBackend::Held HeldPictures() const {
        return {_copies.CopyCount(), _copies.CopyBytes(), _copies.SourceBytes(), _largestScaled};
    }

    // A still screen draws no frames, so nothing goes idle by frames: pictures read back in a
    // few milliseconds go now, and the pages freed while drawing go back to the system.
    void AtRest() override {
        _copies.DropCheapSources();
        // A picture drawn from its own size on a first start has since been kept at its drawn
        // size: that one serves from now on (read in a millisecond or two when next needed).
        for (const Texture* t : _copies.CostlySources())
            if (t->SwitchToKeptPicture()) _copies.Forget(t);
        _copies.DropSourcesDrawnFromCopies();
        _copies.TakeFreedBytes();
        _freedSinceTrim = 0;
        malloc_trim(0);
    }

private:
    void FlushClear() {
        if (!_pendingClear) return;
        SDL_SetRenderDrawColor(_r, _pendingClear->r, _pendingClear->g, _pendingClear->b, 255);
        if (_damage) {
            // SDL's clear ignores the clip: only the damaged part is cleared.
            const SDL_Rect d{_damage->x, _damage->y, _damage->w, _damage->h};
            SDL_RenderSetClipRect(_r, nullptr);
            SDL_SetRenderDrawBlendMode(_r, SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(_r, &d);
            SDL_RenderSetClipRect(_r, _clipped ? &_clip : nullptr);
        } else {
            SDL_RenderClear(_r);
        }
        _pendingClear.reset();
    }
    // The clip in force: the game's, cut to the damage rectangle while one is set.
    void ApplyClip() {
        std::optional<SDL_Rect> c;
        if (_gameClip) {
            const Rect& r = *_gameClip;
            SDL_Rect g{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
                       static_cast<int>(std::ceil(r.width)), static_cast<int>(std::ceil(r.height))};
            if (g.w <= 0 || g.h <= 0) g = {0, 0, 0, 0};
            c = g;
        }
        if (_damage) {
            const SDL_Rect d{_damage->x, _damage->y, _damage->w, _damage->h};
            SDL_Rect cut{0, 0, 0, 0};
            if (!c) cut = d;
            else if (!SDL_IntersectRect(&*c, &d, &cut)) cut = {0, 0, 0, 0};
            c = cut;
        }
        _clipped = c.has_value();
        _clip = c.value_or(SDL_Rect{});
        SDL_RenderSetClipRect(_r, c ? &_clip : nullptr);
    }

    struct Upright {
        float x0, x1, y0, y1;  // left, right, top, bottom
        float u0, u1, v0, v1;  // at the left, right, top, bottom edge
    };
    // Whether six indices make two triangles over the four corners from `base` that share a
    // diagonal: two corners used twice, two once (`use` counts them).
    static bool SharedDiagonal(const int* i, int base, int use[4]) {
        for (int k = 0; k < 6; ++k) {
            if (i[k] < base || i[k] > base + 3) return false;
            ++use[i[k] - base];
        }
        // A shared diagonal: two corners used twice, two once, and the once-used ones opposite.
        int twice = 0;
        for (int k = 0; k < 4; ++k) {
            if (use[k] != 1 && use[k] != 2) return false;
            twice += use[k] == 2;
        }
        if (twice != 2 || i[0] == i[1] || i[1] == i[2] || i[0] == i[2] || i[3] == i[4] || i[4] == i[5] ||
            i[3] == i[5])
            return false;
        return true;
    }

    // Whether four vertices and six indices make one upright, evenly coloured rectangle whose
    // picture is not turned: two triangles that share a diagonal, corners in any order.
    static bool UprightQuad(const Vertex* p, const int* i, int base, Upright& out) {
        int use[4] = {0, 0, 0, 0};
        if (!SharedDiagonal(i, base, use)) return false;
        float xa = p[0].x, ya = p[0].y, xb = xa, yb = ya;
        for (int k = 1; k < 4; ++k) {
            if (p[k].x != xa) xb = p[k].x;
            if (p[k].y != ya) yb = p[k].y;
        }
        if (xb == xa || yb == ya) return false;
        float ua = 0, ub = 0, va = 0, vb = 0;
        bool hua = false, hub = false, hva = false, hvb = false;
        int corners = 0;  // one bit for each corner met
        for (int k = 0; k < 4; ++k) {
            if (!(p[k].color == p[0].color)) return false;
            bool atXa = p[k].x == xa, atYa = p[k].y == ya;
            if ((!atXa && p[k].x != xb) || (!atYa && p[k].y != yb)) return false;
            corners |= 1 << ((atXa ? 0 : 1) + (atYa ? 0 : 2));
            float& u = atXa ? ua : ub;
            bool& hu = atXa ? hua : hub;
            float& v = atYa ? va : vb;
            bool& hv = atYa ? hva : hvb;
            if ((hu && u != p[k].u) || (hv && v != p[k].v)) return false;
            u = p[k].u;
            v = p[k].v;
            hu = hv = true;
        }
        if (corners != 0xf) return false;
        // The corners used once are opposite: both their x and their y differ.
        int once[2], n = 0;
        for (int k = 0; k < 4; ++k)
            if (use[k] == 1) once[n++] = k;
        if (p[once[0]].x == p[once[1]].x || p[once[0]].y == p[once[1]].y) return false;
        if (xa > xb) {
            std::swap(xa, xb);
            std::swap(ua, ub);
        }
        if (ya > yb) {
            std::swap(ya, yb);
            std::swap(va, vb);
        }
        out = {xa, xb, ya, yb, ua, ub, va, vb};
        return true;
    }

    // The corners of a picture's rectangle wherever they went on screen: at (u0, v0), (u1, v0)
    // and (u0, v1) of the texture.
    struct Turned {
        Vertex a, b, d;
    };
    // Whether four vertices and six indices make one evenly coloured picture rectangle turned,
    // scaled or mirrored as a whole: its corners on screen make a parallelogram.
    static bool TurnedQuad(const Vertex* p, const int* i, int base, Turned& out) {
        int use[4] = {0, 0, 0, 0};
        if (!SharedDiagonal(i, base, use)) return false;
        float ua = p[0].u, va = p[0].v, ub = ua, vb = va;
        for (int k = 1; k < 4; ++k) {
            if (p[k].u != ua) ub = p[k].u;
            if (p[k].v != va) vb = p[k].v;
        }
        if (ub == ua || vb == va) return false;
        int at[4] = {-1, -1, -1, -1};  // by corner of the picture: (ua, va), (ub, va), (ua, vb), (ub, vb)
        for (int k = 0; k < 4; ++k) {
            if (!(p[k].color == p[0].color)) return false;
            if ((p[k].u != ua && p[k].u != ub) || (p[k].v != va && p[k].v != vb)) return false;
            int& slot = at[(p[k].u == ub ? 1 : 0) + (p[k].v == vb ? 2 : 0)];
            if (slot >= 0) return false;
            slot = k;
        }
        // The diagonal the triangles share joins opposite corners of the picture.
        int once[2], n = 0;
        for (int k = 0; k < 4; ++k)
            if (use[k] == 1) once[n++] = k;
        if (p[once[0]].u == p[once[1]].u || p[once[0]].v == p[once[1]].v) return false;
        const Vertex &a = p[at[0]], &b = p[at[1]], &d = p[at[2]], &c = p[at[3]];
        // A bent picture (corners not a parallelogram) is left to the triangles.
        constexpr float kSlack = 0.05f;
        if (std::abs(b.x + d.x - a.x - c.x) > kSlack || std::abs(b.y + d.y - a.y - c.y) > kSlack) return false;
        out = {a, b, d};
        return true;
    }

    // The pixels the software renderer draws into, when the device can write them itself.
    SDL_Surface* DirectSurface() {
        SDL_Surface* s = _surface ? _surface : _window ? SDL_GetWindowSurface(_window) : nullptr;
        if (!s || SDL_MUSTLOCK(s) || !s->pixels || s->format->BytesPerPixel != 4 ||
            (s->format->format != SDL_PIXELFORMAT_ARGB8888 && s->format->format != SDL_PIXELFORMAT_RGB888) ||
            s->w != Width() || s->h != Height())
            return nullptr;
        return s;
    }
    // The screen's pixels made current (everything queued before is drawn), cut to the clip.
    softblit::Target Direct(SDL_Surface* s) {
        FlushClear();
        SDL_RenderFlush(_r);
        softblit::Target t{static_cast<uint8_t*>(s->pixels), s->pitch, s->w, s->h, {0, 0, s->w, s->h}};
        if (_clipped) {
            SDL_Rect whole{0, 0, s->w, s->h}, cut{};
            if (!SDL_IntersectRect(&_clip, &whole, &cut)) cut = {0, 0, 0, 0};
            t.clip = {cut.x, cut.y, cut.w, cut.h};
        }
        return t;
    }
    // Whether a picture drawn at this size keeps all of it in its copy at drawn size when the
    // screen's edge cuts it: one no larger than a quarter of the screen does.
    bool WholeCopy(int dw, int dh) const {
        const int sw = Width(), sh = Height();
        return dw <= sw && dh <= sh && static_cast<int64_t>(dw) * dh * 4 <= static_cast<int64_t>(sw) * sh;
    }
    // Reads a streaming texture's pixels for the length of `use`.
    template <class F>
    static bool WithPixels(SDL_Texture* tex, F&& use) {
        int w = 0, h = 0;
        void* px = nullptr;
        int pitch = 0;
        if (SDL_QueryTexture(tex, nullptr, nullptr, &w, &h) != 0 || SDL_LockTexture(tex, nullptr, &px, &pitch) != 0)
            return false;
        use(softblit::Source{static_cast<const uint8_t*>(px), pitch, w, h});
        SDL_UnlockTexture(tex);
        return true;
    }

    // The software renderer rasterises triangles slowly but blits rectangles fast: a batch made
    // only of upright, evenly coloured quads (most sprites, images and glyphs) goes as blits.
    // A quad drawn at another size than its source, or mirrored, is blitted 1:1 from a copy
    // made at its drawn size, so it is not scaled afresh every frame.
    // Sorts a batch into upright quads (_upright) and turned ones (_turned, _isTurned); false
    // when any part of it is no quad. `anyTurned` tells whether any is turned.
    bool SortQuads(std::span<const Vertex> v, std::span<const int> idx, bool& anyTurned) {
        size_t quads = v.size() / 4;
        if (v.size() % 4 != 0 || idx.size() != quads * 6) return false;
        _upright.resize(quads);
        _turned.resize(quads);
        _isTurned.assign(quads, 0);
        anyTurned = false;
        for (size_t q = 0; q < quads; ++q) {
            if (UprightQuad(&v[q * 4], &idx[q * 6], static_cast<int>(q * 4), _upright[q])) continue;
            if (!TurnedQuad(&v[q * 4], &idx[q * 6], static_cast<int>(q * 4), _turned[q])) return false;
            _isTurned[q] = 1;
            anyTurned = true;
        }
        return true;
    }

    // Where an upright quad's picture comes from and goes to, in whole pixels.
    struct Placed {
        SDL_Rect src{}, dst{}, shown{};  // shown: the part of dst on the screen
        bool fx = false, fy = false;
        bool inside = false;  // src lies within the picture
    };
    // False when nothing of it shows (or its rectangle is empty).
    static bool Place(const Upright& quad, int pw, int ph, const SDL_Rect& screen, Placed& out) {
        auto [x0, x1, y0, y1, u0, u1, v0, v1] = quad;
        out.fx = out.fy = false;
        if (u1 < u0) {
            std::swap(u0, u1);
            out.fx = true;
        }
        if (v1 < v0) {
            std::swap(v0, v1);
            out.fy = true;
        }
        const float tw = static_cast<float>(pw), th = static_cast<float>(ph);
        SDL_Rect& src = out.src;
        src = {static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
               static_cast<int>(std::lround((u1 - u0) * tw)), static_cast<int>(std::lround((v1 - v0) * th))};
        if (src.w <= 0 || src.h <= 0) return false;
        // Edges snap to whole pixels, so quads that meet leave no gap between them.
        int l = static_cast<int>(std::lround(x0)), r = static_cast<int>(std::lround(x1));
        int t = static_cast<int>(std::lround(y0)), b = static_cast<int>(std::lround(y1));
        if (r <= l || b <= t) return false;
        out.dst = {l, t, r - l, b - t};
        out.inside = src.x >= 0 && src.y >= 0 && src.x + src.w <= pw && src.y + src.h <= ph;
        return SDL_IntersectRect(&out.dst, &screen, &out.shown);
    }
    // Whether the quad is drawn from a copy at its drawn size (once there is one), and its key.
    bool CopyKey(const Placed& p, bool reduced, DrawnCopies::Key& key) const {
        const SDL_Rect &src = p.src, &dst = p.dst, &shown = p.shown;
        bool fits = static_cast<size_t>(dst.w) * dst.h <= kMaxCopyPixels;
        if (!p.inside || !fits || (src.w == dst.w && src.h == dst.h && !p.fx && !p.fy && !reduced)) return false;
        // A picture larger than the screen keeps only what shows; a smaller one keeps all of it,
        // so one copy serves it wherever it is cut by the screen's edge (an icon scrolling in
        // would otherwise get a copy for each width it showed at).
        const bool whole = WholeCopy(dst.w, dst.h);
        key = {src.x, src.y, src.w, src.h, dst.w, dst.h, p.fx, p.fy,
               whole ? 0 : shown.x - dst.x, whole ? 0 : shown.y - dst.y,
               whole ? dst.w : shown.w, whole ? dst.h : shown.h};
        return true;
    }

    bool TryBlitQuads(const Texture* texture, const std::vector<Vertex>& v, const std::vector<int>& idx,
                      BlendMode blend) {
        bool anyTurned = false;
        if (!SortQuads(v, idx, anyTurned)) return false;
        const size_t quads = _upright.size();
        // Pictures turned by an angle are drawn into the screen's pixels by the device itself.
        SDL_Surface* direct = DirectSurface();
        if (anyTurned && !direct) return false;
        const SDL_BlendMode mode = blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        const unsigned version = texture->version;
        SDL_Texture* tex = nullptr;  // the source, uploaded when a quad needs it
        // A picture kept at its drawn size is smaller than its texture: its size is known once
        // the device has taken it.
        if (!texture->PictureKnown()) {
            tex = Upload(texture);
            if (!tex) return true;
            SDL_SetTextureBlendMode(tex, mode);
        }
        const int pw = texture->PictureWidth(), ph = texture->PictureHeight();
        const bool reduced = texture->PictureReduced();
        const SDL_Rect screen{0, 0, Width(), Height()};
        for (size_t q = 0; q < quads; ++q) {
            const Vertex* p = &v[q * 4];
            if (_isTurned[q]) {
                if (!tex) {
                    tex = Upload(texture);
                    if (!tex) return true;
                    SDL_SetTextureBlendMode(tex, mode);
                }
                const Turned& k = _turned[q];
                const SDL_Color c = ToSdl(k.a.color);
                const softblit::Target target = Direct(direct);
                WithPixels(tex, [&](const softblit::Source& pixels) {
                    const float sw = static_cast<float>(pixels.width), sh = static_cast<float>(pixels.height);
                    softblit::Turned t{k.a.x,          k.a.y,          k.b.x - k.a.x,  k.b.y - k.a.y,
                                       k.d.x - k.a.x,  k.d.y - k.a.y,  k.a.u * sw,     k.a.v * sh,
                                       k.b.u * sw,     k.d.v * sh};
                    softblit::BlitTurned(pixels, t, target, {c.r, c.g, c.b, c.a, mode == SDL_BLENDMODE_ADD});
                });
                continue;
            }
            Placed place;
            const bool showing = Place(_upright[q], pw, ph, screen, place);
            const SDL_Rect &src = place.src, &dst = place.dst, &shown = place.shown;
            // Drawn larger than the reduced picture holds: the full one comes, meanwhile this one.
            if (reduced && src.w > 0 && src.h > 0 && dst.w > 0 && dst.h > 0 &&
                (dst.w > src.w + 1 || dst.h > src.h + 1))
                texture->WantFullPicture();
            if (!showing) continue;
            const bool fx = place.fx, fy = place.fy;
            SDL_Color c = ToSdl(p[0].color);
            DrawnCopies::Key key;
            const bool keyed = CopyKey(place, reduced, key);
            if (keyed) {
                // Where the part that shows lies in the copy.
                const int ox = shown.x - dst.x - key.vx, oy = shown.y - dst.y - key.vy;
                const DrawnCopies::Copy* copy = _copies.Find(texture, version, key);
                if (!copy && _copies.Wanted(texture, version, key)) copy = MakeCopy(texture, key);
                // A one-colour copy holds no pixels: only the device's own fill can draw it.
                if (copy && !copy->handle && !direct) copy = nullptr;
                if (copy) {
                    auto* ct = static_cast<SDL_Texture*>(copy->handle);
                    bool plain = copy->opaque && c.a == 255 && mode == SDL_BLENDMODE_BLEND;
                    // Every pixel of the screen is written: whatever the clear would have left goes.
                    bool covers = plain && !_clipped && SDL_RectEquals(&shown, &screen);
                    if (covers)
                        _pendingClear.reset();
                    else
                        FlushClear();
                    // SDL's blending loops take a pixel at a time (its generic one when tinted or
                    // faded); the device's own takes four.
                    if ((!plain || !ct) && direct) {
                        const softblit::Target target = Direct(direct);
                        const softblit::Paint paint{c.r, c.g, c.b, c.a, mode == SDL_BLENDMODE_ADD};
                        if (copy->uniform) {
                            softblit::Fill(target, {shown.x, shown.y, shown.w, shown.h}, copy->colour, paint);
                            continue;
                        }
                        if (WithPixels(ct, [&](const softblit::Source& pixels) {
                                softblit::Blit(pixels, {ox, oy, shown.w, shown.h}, target, shown.x, shown.y, paint);
                            }))
                            continue;
                    }
                    SDL_SetTextureBlendMode(ct, plain ? SDL_BLENDMODE_NONE : mode);
                    SDL_SetTextureColorMod(ct, c.r, c.g, c.b);
                    SDL_SetTextureAlphaMod(ct, c.a);
                    const SDL_Rect part{ox, oy, shown.w, shown.h};
                    SDL_RenderCopy(_r, ct, &part, &shown);
                    continue;
                }
            }
            FlushClear();
            if (keyed) ++_afresh;
            if (!tex) {
                tex = Upload(texture);
                if (!tex) return true;
                SDL_SetTextureBlendMode(tex, mode);
            }
            SDL_RendererFlip flip = static_cast<SDL_RendererFlip>((fx ? SDL_FLIP_HORIZONTAL : 0) |
                                                                  (fy ? SDL_FLIP_VERTICAL : 0));
            SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(tex, c.a);
            SDL_RenderCopyEx(_r, tex, &src, &dst, 0, nullptr, flip);
        }
        if (tex) {
            SDL_SetTextureColorMod(tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(tex, 255);
        }
        return true;
    }

    // The source's rectangle scaled to the drawn size (as the renderer's own linear or nearest
    // scaling would make it each frame), mirrored as asked, and cut to the part that shows.
    const DrawnCopies::Copy* MakeCopy(const Texture* texture, const DrawnCopies::Key& k) {
        while (CopyStep(texture, k, SIZE_MAX).made > 0) {
        }
        return _copies.Find(texture, texture->version, k);
    }

    // One step of making that copy: a large copy is made over several steps (its pictures
    // made, scaled a band of rows at a time, cut), each a few milliseconds, so frames held back
    // for it never take one long step. `room`: pixels this step may make; a step that would make
    // more is not taken (`waiting`). `made` is 0 once the copy is there (or cannot be made).
    struct Step {
        size_t made = 0;
        bool waiting = false;
    };
    Step CopyStep(const Texture* texture, const DrawnCopies::Key& k, size_t room) {
        const unsigned version = texture->version;
        if (_copies.Find(texture, version, k)) return {};
        if (_making && (_making->texture != texture || _making->version != version || !(_making->key == k)))
            DropMaking();  // the frame now draws something else
        SDL_Texture* src = Upload(texture);
        if (!src) return {};
        void* sp = nullptr;
        int spitch = 0;
        if (SDL_LockTexture(src, nullptr, &sp, &spitch) != 0) return {};
        const int pw = texture->PictureWidth(), ph = texture->PictureHeight();
        const softblit::Source source{static_cast<const uint8_t*>(sp), spitch, pw, ph};
        const softblit::Rect from{k.sx, k.sy, k.sw, k.sh};
        Step step;
        if (!_making) {
            // A rectangle of one colour (a dimming layer, the middle of a panel) scales to that
            // very colour: the device's own fill draws it, and its copy holds no pixels (a
            // screen-wide layer would otherwise hold a screen's worth).
            uint32_t only = 0;
            if (DirectSurface() && softblit::Uniform(source, from, only)) {
                SDL_UnlockTexture(src);
                _copies.Add(texture, version, k, {nullptr, 0, (only >> 24) == 0xff, true, only});
                return {1};
            }
            const bool cut = k.vx != 0 || k.vy != 0 || k.vw != k.dw || k.vh != k.dh;
            const bool oneToOne = k.sw == k.dw && k.sh == k.dh && !k.flipX && !k.flipY;
            Making m;
            m.texture = texture, m.version = version, m.key = k;
            m.solidSource = softblit::Opaque(source, from);
            if (!oneToOne && WouldOffer(texture, k))
                m.kind = Making::Kind::Kept;
            else if (!oneToOne && cut && texture->smooth)
                m.kind = Making::Kind::Window;
            const size_t first = m.kind == Making::Kind::Window ? static_cast<size_t>(k.vw) * k.vh
                                                                : static_cast<size_t>(k.dw) * k.dh;
            if (first > room) {
                SDL_UnlockTexture(src);
                return {0, true};
            }
            if (m.kind == Making::Kind::OneGo) {
                SDL_UnlockTexture(src);
                return {MakeCopyAtOnce(texture, k) ? first : 0};
            }
            _making = std::move(m);
        }
        Making& m = *_making;
        bool ok = true, done = false;
        if (m.kind == Making::Kind::Kept) {
            // Scaled whole (the whole is what is kept for later runs), then the part that shows
            // is taken from it: the picture, the scaling and the cut are a step each.
            const size_t whole = static_cast<size_t>(k.dw) * k.dh;
            if (m.whole.rgba.empty()) {
                m.whole.width = k.dw;
                m.whole.height = k.dh;
                m.whole.rgba.resize(whole * 4);
                step.made = whole;
            } else if (!m.scaled) {
                if (whole > room) {
                    step.waiting = true;
                } else {
                    SDL_Surface* fromSurface = SDL_CreateRGBSurfaceWithFormatFrom(sp, pw, ph, 32, spitch,
                                                                                 SDL_PIXELFORMAT_ARGB8888);
                    SDL_Surface* into = SDL_CreateRGBSurfaceWithFormatFrom(m.whole.rgba.data(), k.dw, k.dh, 32,
                                                                          k.dw * 4, SDL_PIXELFORMAT_ARGB8888);
                    // Linear scaling reads no pixel outside the rectangle, so an atlas neighbour never bleeds in.
                    SDL_Rect sr{k.sx, k.sy, k.sw, k.sh};
                    ok = fromSurface && into &&
                         (texture->smooth ? SDL_SoftStretchLinear(fromSurface, &sr, into, nullptr)
                                          : SDL_SoftStretch(fromSurface, &sr, into, nullptr)) == 0;
                    if (fromSurface) SDL_FreeSurface(fromSurface);
                    if (into) SDL_FreeSurface(into);
                    m.scaled = true;
                    step.made = whole;
                    _largestScaled = std::max(_largestScaled, whole);
                }
            } else {
                const size_t part = static_cast<size_t>(k.vw) * k.vh;
                if (part > room) {
                    step.waiting = true;
                } else {
                    // The kept picture is the unmirrored whole; the copy is its part that shows, mirrored.
                    const int x0 = k.flipX ? k.dw - k.vx - k.vw : k.vx, y0 = k.flipY ? k.dh - k.vy - k.vh : k.vy;
                    const uint8_t* window = m.whole.rgba.data() + (static_cast<size_t>(y0) * k.dw + x0) * 4;
                    Inspect(m, window, k.dw * 4, k.vh);
                    ok = MakeOut(m, m.opaque);
                    void* op = nullptr;
                    int opitch = 0;
                    if (ok && SDL_LockTexture(m.out, nullptr, &op, &opitch) == 0) {
                        auto* px = static_cast<uint8_t*>(op);
                        for (int y = 0; y < k.vh; ++y)
                            std::memcpy(px + static_cast<size_t>(y) * opitch, window + static_cast<size_t>(y) * k.dw * 4,
                                        static_cast<size_t>(k.vw) * 4);
                        Mirror(px, opitch, k.vw, k.vh, k.flipX, k.flipY);
                        SDL_UnlockTexture(m.out);
                        texture->KeepPrepared(std::move(m.whole), true, {Width(), Height()});
                        done = true;
                    } else {
                        ok = false;
                    }
                    step.made = part;
                }
            }
        } else if (!m.out) {
            // Only the part that shows is scaled, straight into the copy: a sky drawn three
            // screens wide needs no scratch picture of its whole drawn size.
            ok = MakeOut(m, m.solidSource);
            step.made = static_cast<size_t>(k.vw) * k.vh;
        } else if (room < static_cast<size_t>(k.vw)) {
            step.waiting = true;
        } else {
            // A band of rows. Mirrored, the part that shows comes from the other side of the
            // unmirrored picture, its rows in reverse order.
            const int rows = static_cast<int>(std::clamp<size_t>(std::min(room, kScaleBandPixels) / static_cast<size_t>(k.vw),
                                                                 1, static_cast<size_t>(k.vh - m.rows)));
            const int x0 = k.flipX ? k.dw - k.vx - k.vw : k.vx;
            const int y0 = k.flipY ? k.dh - k.vy - k.vh + (k.vh - m.rows - rows) : k.vy + m.rows;
            void* op = nullptr;
            int opitch = 0;
            const SDL_Rect band{0, m.rows, k.vw, rows};
            if (SDL_LockTexture(m.out, &band, &op, &opitch) == 0) {
                auto* px = static_cast<uint8_t*>(op);
                softblit::ScaleLinear(source, from, k.dw, k.dh, {x0, y0, k.vw, rows}, px, opitch);
                _largestScaled = std::max(_largestScaled, static_cast<size_t>(k.vw) * rows);
                Mirror(px, opitch, k.vw, rows, k.flipX, k.flipY);
                Inspect(m, px, opitch, rows);
                SDL_UnlockTexture(m.out);
                m.rows += rows;
                done = m.rows == k.vh;
            } else {
                ok = false;
            }
            step.made = static_cast<size_t>(k.vw) * rows;
        }
        SDL_UnlockTexture(src);
        if (!ok) {
            SayCopyFailed(texture, k);
            DropMaking();
            return {};
        }
        if (done) {
            _copies.Add(texture, version, k,
                        {m.out, static_cast<size_t>(k.vw) * k.vh * 4, m.opaque, m.uniform, m.colour});
            m.out = nullptr;
            DropMaking();
        }
        return step;
    }

    // A copy being made over several steps.
    struct Making {
        enum class Kind : uint8_t { OneGo, Kept, Window };
        const Texture* texture = nullptr;
        unsigned version = 0;
        DrawnCopies::Key key;
        Kind kind = Kind::OneGo;
        bool solidSource = false;
        SDL_Texture* out = nullptr;
        Bitmap whole;         // Kept: the whole picture at drawn size
        bool scaled = false;  // Kept: `whole` holds it
        int rows = 0;         // Window: rows of `out` made
        bool opaque = true, uniform = true;
        uint32_t colour = 0;
    };
    std::optional<Making> _making;

    void DropMaking() {
        if (!_making) return;
        if (_making->out) SDL_DestroyTexture(_making->out);
        _freedSinceTrim += _making->whole.rgba.size();
        _making.reset();
    }

    bool MakeOut(Making& m, bool solid) {
        m.out = SDL_CreateTexture(_r, solid ? _opaqueFormat : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888),
                                  SDL_TEXTUREACCESS_STREAMING, m.key.vw, m.key.vh);
        return m.out != nullptr;
    }

    static void Mirror(uint8_t* px, int pitch, int w, int h, bool flipX, bool flipY) {
        for (int y = 0; y < h && flipX; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(px + static_cast<size_t>(y) * pitch);
            std::reverse(row, row + w);
        }
        for (int y = 0; y < h / 2 && flipY; ++y)
            std::swap_ranges(px + static_cast<size_t>(y) * pitch, px + static_cast<size_t>(y) * pitch + w * 4,
                             px + static_cast<size_t>(h - 1 - y) * pitch);
    }

    // Whether the rows of the copy made so far are solid and of one colour.
    static void Inspect(Making& m, const uint8_t* px, int pitch, int rows) {
        if (m.rows == 0 || (m.kind == Making::Kind::Kept)) m.colour = *reinterpret_cast<const uint32_t*>(px);
        for (int y = 0; y < rows && m.opaque && !m.solidSource; ++y) {
            auto* row = reinterpret_cast<const uint32_t*>(px + static_cast<size_t>(y) * pitch);
            for (int x = 0; x < m.key.vw && m.opaque; ++x) m.opaque = (row[x] >> 24) == 0xff;
        }
        for (int y = 0; y < rows && m.uniform; ++y) {
            auto* row = reinterpret_cast<const uint32_t*>(px + static_cast<size_t>(y) * pitch);
            for (int x = 0; x < m.key.vw && m.uniform; ++x) m.uniform = row[x] == m.colour;
        }
    }

    void SayCopyFailed(const Texture* texture, const DrawnCopies::Key& k) {
        static int said = 0;
        if (said++ < 3)
            Log::Warning("Picture ", texture->Name(), " could not be prepared at ", k.dw, "x", k.dh, ": ", SDL_GetError());
    }

    // The copies made in one go: drawn at their own size, small enough to be whole, or not
    // smooth.
    bool MakeCopyAtOnce(const Texture* texture, const DrawnCopies::Key& k) {
        SDL_Texture* src = Upload(texture);
        if (!src) return false;
        void* sp = nullptr;
        int spitch = 0;
        if (SDL_LockTexture(src, nullptr, &sp, &spitch) != 0) return false;
        const int pw = texture->PictureWidth(), ph = texture->PictureHeight();
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(sp, pw, ph, 32, spitch, SDL_PIXELFORMAT_ARGB8888);
        // Linear scaling reads no pixel outside the rectangle, so an atlas neighbour never bleeds in.
        SDL_Rect sr{k.sx, k.sy, k.sw, k.sh};
        auto scale = [&](SDL_Surface* into) {
            return from && into &&
                   (texture->smooth ? SDL_SoftStretchLinear(from, &sr, into, nullptr)
                                    : SDL_SoftStretch(from, &sr, into, nullptr)) == 0;
        };
        // Solid pixels scale to solid pixels: such a copy takes the target's own pixel order (the
        // same bytes, the alpha byte unused), so drawing it is a plain copy of rows.
        Making m;
        m.texture = texture, m.version = texture->version, m.key = k;
        m.solidSource =
            softblit::Opaque({static_cast<const uint8_t*>(sp), spitch, pw, ph}, {k.sx, k.sy, k.sw, k.sh});
        bool ok = false;
        SDL_Texture* out = nullptr;
        const bool cut = k.vx != 0 || k.vy != 0 || k.vw != k.dw || k.vh != k.dh;
        if (k.sw == k.dw && k.sh == k.dh && !k.flipX && !k.flipY) {
            // Drawn at its own size (a picture kept at the size it is drawn): the part that
            // shows is taken straight from the source, with no scaling and no scratch picture.
            const uint8_t* window = static_cast<const uint8_t*>(sp) + static_cast<size_t>(k.sy + k.vy) * spitch +
                                    static_cast<size_t>(k.sx + k.vx) * 4;
            Inspect(m, window, spitch, k.vh);
            out = SDL_CreateTexture(_r, m.opaque ? _opaqueFormat : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888),
                                    SDL_TEXTUREACCESS_STREAMING, k.vw, k.vh);
            ok = out && SDL_UpdateTexture(out, nullptr, window, spitch) == 0;
        } else if (!cut) {
            // Scaled straight into the copy (streaming, so the device can read it to blend it).
            // One that comes out solid from a partly clear rectangle keeps the blending format
            // and is copied a little more slowly.
            out = SDL_CreateTexture(_r, m.solidSource ? _opaqueFormat : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888),
                                    SDL_TEXTUREACCESS_STREAMING, k.dw, k.dh);
            void* op = nullptr;
            int opitch = 0;
            if (out && SDL_LockTexture(out, nullptr, &op, &opitch) == 0) {
                SDL_Surface* into =
                    SDL_CreateRGBSurfaceWithFormatFrom(op, k.dw, k.dh, 32, opitch, SDL_PIXELFORMAT_ARGB8888);
                ok = scale(into);
                if (into) SDL_FreeSurface(into);
                if (ok) {
                    Mirror(static_cast<uint8_t*>(op), opitch, k.dw, k.dh, k.flipX, k.flipY);
                    Inspect(m, static_cast<const uint8_t*>(op), opitch, k.dh);
                }
                SDL_UnlockTexture(out);
            }
        } else {
            // Only the part that shows is kept: the whole is scaled once into a scratch picture.
            // (A picture kept for later runs is made in steps: CopyStep.)
            SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, k.dw, k.dh, 32, SDL_PIXELFORMAT_ARGB8888);
            if (scale(whole)) {
                auto* px = static_cast<uint8_t*>(whole->pixels);
                Mirror(px, whole->pitch, k.dw, k.dh, k.flipX, k.flipY);
                const uint8_t* window = px + static_cast<size_t>(k.vy) * whole->pitch + static_cast<size_t>(k.vx) * 4;
                Inspect(m, window, whole->pitch, k.vh);
                out = SDL_CreateTexture(_r, m.opaque ? _opaqueFormat : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888),
                                        SDL_TEXTUREACCESS_STREAMING, k.vw, k.vh);
                ok = out && SDL_UpdateTexture(out, nullptr, window, whole->pitch) == 0;
            }
            if (whole) {
                _freedSinceTrim += static_cast<size_t>(whole->pitch) * whole->h;
                SDL_FreeSurface(whole);
            }
        }
        if (from) SDL_FreeSurface(from);
        SDL_UnlockTexture(src);
        if (!ok) {
            if (out) SDL_DestroyTexture(out);
            SayCopyFailed(texture, k);
            return false;
        }
        _copies.Add(texture, texture->version, k, {out, static_cast<size_t>(k.vw) * k.vh * 4, m.opaque, m.uniform, m.colour});
        _largestScaled = std::max(_largestScaled, static_cast<size_t>(k.dw) * k.dh);
        return true;
    }

    // A whole large picture drawn scaled down is what a later run needs to draw it on this
    // screen without decoding it: kept in the data folder. (An atlas drawn in parts is not: its
    // parts change size as they are picked up, and scaling it whole moves their sampling.)
    static bool WouldOffer(const Texture* texture, const DrawnCopies::Key& k) {
        return texture->PreparedSource() && !texture->PictureReduced() && k.sx == 0 && k.sy == 0 &&
               k.sw == texture->Width() && k.sh == texture->Height() && texture->WouldKeepPrepared(k.dw, k.dh);
    }
    // The device's copy of the picture at its own size. The software renderer keeps it in the
    // pixel order of its target, so drawing it needs no conversion, and readable, so copies at
    // drawn size can be made from it.
    SDL_Texture* Upload(const Texture* t) {
        if (void* h = _copies.Source(t, t->version)) return static_cast<SDL_Texture*>(h);
        while (Fill(t, SIZE_MAX) > 0) {
        }
        return static_cast<SDL_Texture*>(_copies.Source(t, t->version));
    }

    // Converts up to `pixels` (kFillPixels at most) more of the picture into the device's copy
    // (whole rows, one at least); the pixels converted, 0 once the copy is whole (or cannot be
    // made). A large picture so goes over several frames held back for it.
    size_t Fill(const Texture* t, size_t pixels) {
        if (_copies.Source(t, t->version)) return 0;
        auto it = std::find_if(_filling.begin(), _filling.end(), [t](const Filling& f) { return f.texture == t; });
        if (it != _filling.end() && it->version != t->version) {
            SDL_DestroyTexture(it->tex);
            _filling.erase(it);
            it = _filling.end();
        }
        const Bitmap& img = t->DrawImage();
        if (img.Empty()) return 0;
        if (it == _filling.end()) {
            SDL_Texture* tex = nullptr;
            if (_clipOffscreen) {
                tex = SDL_CreateTexture(_r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, img.width, img.height);
            } else {
                tex = SDL_CreateTexture(_r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
                if (tex) SDL_UpdateTexture(tex, nullptr, img.rgba.data(), img.width * 4);
            }
            if (!tex) {
                Log::Error("Texture ", t->Name(), " could not be made: ", SDL_GetError());
                return 0;
            }
            _filling.push_back({t, t->version, tex, _clipOffscreen ? 0 : img.height});
            it = _filling.end() - 1;
        }
        Filling& f = *it;
        int rows = 0;
        if (f.rows < img.height) {
            rows = static_cast<int>(std::clamp<size_t>(std::min(pixels, kFillPixels) / static_cast<size_t>(img.width), 1,
                                                       static_cast<size_t>(img.height - f.rows)));
            void* px = nullptr;
            int pitch = 0;
            const SDL_Rect band{0, f.rows, img.width, rows};
            if (SDL_LockTexture(f.tex, &band, &px, &pitch) != 0) {
                Log::Error("Texture ", t->Name(), " could not be made: ", SDL_GetError());
                SDL_DestroyTexture(f.tex);
                _filling.erase(it);
                return 0;
            }
            // SDL's own conversion takes some 3 ns a pixel: 10 ms for a 2700x1280 background.
            softblit::FromRgba(img.rgba.data() + static_cast<size_t>(f.rows) * img.width * 4, img.width * 4,
                               static_cast<uint8_t*>(px), pitch, img.width, rows);
            SDL_UnlockTexture(f.tex);
            f.rows += rows;
        }
        const size_t made = static_cast<size_t>(img.width) * static_cast<size_t>(std::max(rows, 1));
        if (f.rows < img.height) return made;
        SDL_Texture* tex = f.tex;
        _filling.erase(it);
        size_t bytes = static_cast<size_t>(img.width) * img.height * 4;
        // The device keeps its own copy: a picture that can be decoded again lets go of its own.
        t->ReleaseImage();
        if (img.Empty()) _freedSinceTrim += bytes;  // the decoded pixels went: they count for the trim
        SDL_SetTextureScaleMode(tex, t->smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        _copies.SetSource(t, t->version, tex, bytes, t->PictureReduced());
        return made;
    }

    // A device copy of a picture being made over several frames.
    struct Filling {
        const Texture* texture;
        unsigned version;
        SDL_Texture* tex;
        int rows;  // converted so far
    };
    std::vector<Filling> _filling;

    SDL_Renderer* _r;
    bool _clipOffscreen;
    SDL_Window* _window;
    SDL_Surface* _surface;
    bool _clipped = false;
    SDL_Rect _clip{};  // while _clipped
    std::optional<Rect> _gameClip;
    std::optional<PixelRect> _damage;
    bool _partial = true;
    uint64_t _afresh = 0;
    std::vector<SDL_Rect> _sdlRects;
    std::optional<SDL_Color> _pendingClear;
    Uint32 _opaqueFormat;
    DrawnCopies _copies;
    size_t _freedSinceTrim = 0;
    size_t _largestScaled = 0;
    int _trimWaited = 0;  // frames presented since a trim came due
    std::vector<SDL_Vertex> _verts;
    std::vector<Upright> _upright;
    std::vector<Turned> _turned;
    std::vector<uint8_t> _isTurned;
    std::vector<Vertex> _clipVerts;
    std::vector<int> _clipIdx;
    std::vector<Vertex> _splitVerts;
    std::vector<int> _splitIdx;
};

struct BackendState {
    SDL_Window* window = nullptr;
    std::string title;
    SDL_Surface* surface = nullptr;  // headless target
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlDevice> device;
    std::unique_ptr<StillFrames> still;  // what the engine draws with: skips unchanged frames
    SDL_Sensor* accel = nullptr;
    bool headless = false;
    bool software = false;
    bool partialRedraw = true;
    bool fullscreen = false;
    bool started = false;
    bool hidden = false;      // minimised or hidden: nothing is drawn
    int stillFrames = 0;      // frames in a row that showed nothing new

    // The window's place. `place` follows the window while it is neither full screen nor
    // maximised (then only its flag changes), so leaving those states finds it again.
    bool remember = false;    // stored for the next start (not with --size)
    bool fitted = false;      // took the fitted size: measured again once the frame is known
    bool centred = false;     // a size given, centred: centred again once the frame is known
    bool placed = false;      // the frame is known (or waited for long enough) and the window set
    uint64_t placeDeadline = 0;
    WindowRect applied;       // what the backend itself last asked for: not the player's doing
    WindowPlace place;
    bool placeDirty = false;  // the player changed it since it was last stored
    uint64_t placeChangedAt = 0;
};
BackendState& B() {
    static BackendState b;
    return b;
}

bool HasRenderNode() {
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

// The GL driver behind an accelerated renderer ("" when it is not a GL one).
std::string GlRendererName(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    std::string name = info.name ? info.name : "";
    if (name.rfind("opengl", 0) != 0) return "";
    using GetString = const unsigned char* (*)(unsigned);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    const unsigned char* s = get ? get(kGlRenderer) : nullptr;
    return s ? reinterpret_cast<const char*>(s) : "";
}

void InstallDevice(SDL_Renderer* r, bool software) {
    BackendState& b = B();
    Uint32 target = b.surface ? b.surface->format->format
                              : b.window ? SDL_GetWindowPixelFormat(b.window) : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
    SetCurrentDevice(nullptr);
    b.still.reset();
    b.device = std::make_unique<SdlDevice>(r, software, target, b.surface ? nullptr : b.window, b.surface);
    b.device->SetPartial(b.partialRedraw);
    b.still = std::make_unique<StillFrames>(b.device.get());
    SetCurrentDevice(b.still.get());
}

void UpdateVisibility() {
    BackendState& b = B();
    if (!b.window) return;
    bool hidden = (SDL_GetWindowFlags(b.window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
    if (hidden != b.hidden) Log::Info(hidden ? "Window hidden: drawing stops" : "Window shown: drawing again");
    // Shown again: draw at once, whatever the last picture was.
    if (!hidden && b.hidden && b.still) b.still->Invalidate();
    b.hidden = hidden;
    Screen::SetShown(!hidden);
}

void UpdateScreenSize() {
    BackendState& b = B();
    int w = 0, h = 0;
    if (b.renderer) SDL_GetRendererOutputSize(b.renderer, &w, &h);
    if (w > 0 && h > 0) {
        Screen::Set(w, h);
        Canvas::UpdateAllLayouts();
    }
}

Key MapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_F11: return Key::F11;
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_TAB: return Key::Tab;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return Key::Shift;
        case SDLK_PAGEUP: return Key::PageUp;
        case SDLK_PAGEDOWN: return Key::PageDown;
        default: break;
    }
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Digit0) + (k - SDLK_0));
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return static_cast<Key>(static_cast<int>(Key::Digit1) + (k - SDLK_KP_1));
    if (k == SDLK_KP_0) return Key::Digit0;
    return Key::Other;
}

PadButton MapPadButton(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE: return PadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadButton::RightStick;
        default: return PadButton::Other;
    }
}

// The controllers open now, by joystick instance id; every one SDL maps is taken.
std::map<SDL_JoystickID, SDL_GameController*>& Pads() {
    static std::map<SDL_JoystickID, SDL_GameController*> pads;
    return pads;
}

void OpenPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        Log::Warning("A game controller could not be opened: ", SDL_GetError());
        return;
    }
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    if (Pads().count(id)) {
        SDL_GameControllerClose(c);
        return;
    }
    Pads()[id] = c;
    const char* name = SDL_GameControllerName(c);
    Log::Info("Game controller plugged in: ", name ? name : "(no name)");
    Input::SetPadCount(static_cast<int>(Pads().size()));
}

void ClosePad(SDL_JoystickID id) {
    auto it = Pads().find(id);
    if (it == Pads().end()) return;
    SDL_GameControllerClose(it->second);
    Pads().erase(it);
    Log::Info("Game controller unplugged");
    Input::SetPadCount(static_cast<int>(Pads().size()));
}

void ClosePads() {
    for (auto& [id, c] : Pads()) SDL_GameControllerClose(c);
    Pads().clear();
    Input::SetPadCount(0);
}

// The left stick of the controllers together (the one pushed furthest counts).
void ReadPadStick() {
    Vector2 best;
    for (auto& [id, c] : Pads()) {
        Vector2 v{SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0f,
                  -SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0f};
        v.x = std::clamp(v.x, -1.0f, 1.0f);
        v.y = std::clamp(v.y, -1.0f, 1.0f);
        if (v.Magnitude() > best.Magnitude()) best = v;
    }
    Input::SetPadStick(best);
}

std::vector<WindowRect> UsableDisplays() {
    std::vector<WindowRect> out;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 || SDL_GetDisplayBounds(i, &r) == 0) out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

WindowBorders FrameOf(SDL_Window* w) {
    WindowBorders b;
    if (SDL_GetWindowBordersSize(w, &b.top, &b.left, &b.bottom, &b.right) != 0) return {};
    return b;
}

WindowRect RectOf(SDL_Window* w) {
    WindowRect r;
    SDL_GetWindowPosition(w, &r.x, &r.y);
    SDL_GetWindowSize(w, &r.w, &r.h);
    return r;
}

// The first window's place: a size given, else the player's last window where it is still on a
// screen, else the fitted size. The frame is not known before the window is up: the one seen
// last time stands in for it until then.
void ChoosePlace(const WindowOptions& o) {
    BackendState& b = B();
    b.remember = o.remember && o.width <= 0;
    const std::vector<WindowRect> displays = UsableDisplays();
    const WindowRect primary = displays.empty() ? WindowRect{} : displays.front();
    std::optional<WindowPlace> stored;
    if (b.remember && Preferences::HasKey(WindowGeometry::kPlaceKey)) {
        // Whatever kind it was stored as: a number there is as much junk as a bad text.
        const std::string text = Preferences::GetAsText(WindowGeometry::kPlaceKey).value_or("");
        stored = WindowGeometry::Parse(text);
        if (!stored)
            Log::Error("The stored window place '", WindowGeometry::kPlaceKey, "' holds '", text,
                       "', which is not one; the window opens at the fitted size");
    }
    const WindowBorders guess = stored ? stored->borders : WindowBorders{};
    if (o.width > 0 && o.height > 0) {
        b.place = {WindowGeometry::Centred(primary, o.width, o.height, guess), guess, false};
        b.centred = true;
        return;
    }
    if (stored) {
        if (auto usable = WindowGeometry::Usable(*stored, displays)) {
            b.place = *usable;
            return;
        }
        Log::Info("The stored window place ", WindowGeometry::Format(*stored),
                  " is off every screen now; the window opens at the fitted size");
    }
    b.place = {WindowGeometry::Fit(primary, guess), guess, false};
    b.fitted = true;
}

// Once the window manager has framed the window: a fitted window is fitted again with the real
// frame, and one that opened with a guessed frame goes where it was meant to be.
void SettlePlace() {
    BackendState& b = B();
    if (b.placed || !b.window) return;
    const WindowBorders frame = FrameOf(b.window);
    if (!frame.Known() && SDL_GetTicks64() < b.placeDeadline) return;
    b.placed = true;
    // A maximised or full-screen window's frame is not the one it has in its place.
    if (SDL_GetWindowFlags(b.window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
    b.place.borders = frame;
    WindowRect want = b.place.rect;
    SDL_Rect u{};
    const int display = std::max(0, SDL_GetWindowDisplayIndex(b.window));
    if ((b.fitted || b.centred) && SDL_GetDisplayUsableBounds(display, &u) == 0) {
        const WindowRect usable{u.x, u.y, u.w, u.h};
        want = b.fitted ? WindowGeometry::Fit(usable, frame) : WindowGeometry::Centred(usable, want.w, want.h, frame);
    }
    const WindowRect now = RectOf(b.window);
    b.applied = want;
    b.place.rect = want;
    if (now.w != want.w || now.h != want.h) SDL_SetWindowSize(b.window, want.w, want.h);
    if (now.x != want.x || now.y != want.y) SDL_SetWindowPosition(b.window, want.x, want.y);
    Log::Info("Window placed at ", want.x, ",", want.y, " ", want.w, "x", want.h, " (frame ", frame.top, " ",
              frame.left, " ", frame.bottom, " ", frame.right, ")");
}

void SavePlace() {
    BackendState& b = B();
    b.placeDirty = false;
    if (!b.remember || !b.window) return;
    const bool framedAsPlaced = !(SDL_GetWindowFlags(b.window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED));
    if (WindowBorders frame = FrameOf(b.window); framedAsPlaced && frame.Known()) b.place.borders = frame;
    Preferences::SetString(WindowGeometry::kPlaceKey, WindowGeometry::Format(b.place));
    Log::Info("Window place stored: ", WindowGeometry::Format(b.place));
}

// A window event that may have moved, resized, maximised or restored the window.
void FollowPlace() {
    BackendState& b = B();
    if (!b.placed || !b.window) return;
    const Uint32 flags = SDL_GetWindowFlags(b.window);
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED)) return;
    const bool maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    bool changed = maximized != b.place.maximized;
    b.place.maximized = maximized;
    if (!maximized) {
        const WindowRect now = RectOf(b.window);
        if (now != b.place.rect) {
            b.place.rect = now;
            changed |= now != b.applied;
        }
    }
    if (changed) {
        b.placeDirty = true;
        b.placeChangedAt = SDL_GetTicks64();
    }
}

Vector2 FromWindow(int x, int y) {
    // Mouse coordinates come in window points; the drawing may be larger (high density).
    BackendState& b = B();
    float sx = 1, sy = 1;
    if (b.window && b.renderer) {
        int ww = 0, wh = 0, ow = 0, oh = 0;
        SDL_GetWindowSize(b.window, &ww, &wh);
        SDL_GetRendererOutputSize(b.renderer, &ow, &oh);
        if (ww > 0 && wh > 0) {
            sx = float(ow) / ww;
            sy = float(oh) / wh;
        }
    }
    return {x * sx, static_cast<float>(Screen::Height()) - y * sy};
}

}  // namespace

void SdlBackend::Raise() {
    BackendState& b = B();
    if (!b.started || b.headless || !b.window) return;
    if (SDL_GetWindowFlags(b.window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(b.window);
    SDL_ShowWindow(b.window);
    SDL_RaiseWindow(b.window);
    Log::Info("Another start asked for this window: brought to the front");
}

bool SdlBackend::Start(const WindowOptions& o) {
    BackendState& b = B();
    if (b.started) return true;
    b.headless = o.headless;
    b.title = o.title;
    b.partialRedraw = o.partialRedraw;
    if (o.headless) {
        if (SDL_Init(SDL_INIT_EVENTS) != 0) {
            Log::Error("SDL could not start: ", SDL_GetError());
            return false;
        }
        // Controllers work off screen too (the scripted child plugs a virtual one in).
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            Log::Warning("Game controllers are not available: ", SDL_GetError());
        const int width = o.width > 0 ? o.width : 1280, height = o.height > 0 ? o.height : 720;
        b.surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        b.renderer = b.surface ? SDL_CreateSoftwareRenderer(b.surface) : nullptr;
        b.software = true;
        if (!b.renderer) {
            Log::Error("Offscreen drawing could not start: ", SDL_GetError());
            return false;
        }
        Log::Info("Drawing off screen at ", width, "x", height, " (software renderer)");
    } else {
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        // SDL reads the class from the environment when it makes the window; one the user set wins.
        if (!o.appId.empty()) {
            setenv("SDL_VIDEO_X11_WMCLASS", o.appId.c_str(), 0);
            setenv("SDL_VIDEO_WAYLAND_WMCLASS", o.appId.c_str(), 0);
        }
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            Log::Error("SDL could not start: ", SDL_GetError());
            return false;
        }
        // Without a display SDL falls back to drivers that draw nowhere: a window no one can
        // see, running until it is killed.
        if (const char* driver = SDL_GetCurrentVideoDriver();
            driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
            Log::Error(kNoDisplay);
            SDL_Quit();
            return false;
        }
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            Log::Warning("Game controllers are not available: ", SDL_GetError());
        if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0)
            for (int i = 0; i < SDL_NumSensors() && !b.accel; ++i)
                if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) b.accel = SDL_SensorOpen(i);
        ChoosePlace(o);
        Uint32 flags = SDL_WINDOW_RESIZABLE;
        if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (b.place.maximized) flags |= SDL_WINDOW_MAXIMIZED;
        b.fullscreen = o.fullscreen;
        auto openWindow = [&] {
            // The window manager puts the frame's corner where asked.
            const WindowRect frame = WindowGeometry::Framed(b.place.rect, b.place.borders);
            b.window = SDL_CreateWindow(b.title.c_str(), frame.x, frame.y, b.place.rect.w, b.place.rect.h, flags);
            if (!b.window) {
                Log::Error("The window could not open: ", SDL_GetError());
                return false;
            }
            Log::Info("Window titled '", SDL_GetWindowTitle(b.window), "'");
            SDL_SetWindowMinimumSize(b.window, WindowGeometry::kMinWidth, WindowGeometry::kMinHeight);
            if (!o.icon.Empty()) {
                SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
                    const_cast<uint8_t*>(o.icon.rgba.data()), o.icon.width, o.icon.height, 32, o.icon.width * 4,
                    SDL_PIXELFORMAT_RGBA32);
                if (icon) {
                    SDL_SetWindowIcon(b.window, icon);  // SDL keeps its own copy
                    SDL_FreeSurface(icon);
                }
            }
            return true;
        };
        if (!openWindow()) return false;
        // A render node alone proves nothing (a virtual machine's may sit on a software GL): the
        // GPU renderer stays only when its driver is a real one, unless the player asked for it.
        std::string why;
        bool soft = o.renderer == RendererChoice::Software;
        if (soft) why = "asked for";
        if (!soft && o.renderer == RendererChoice::Auto && !HasRenderNode()) {
            soft = true;
            why = "no GPU render node";
        }
        if (!soft) {
            b.renderer = SDL_CreateRenderer(b.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            if (!b.renderer) {
                Log::Warning("No accelerated renderer (", SDL_GetError(), "); using software");
                why = "no accelerated renderer";
            } else {
                std::string gl = GlRendererName(b.renderer);
                if (o.renderer == RendererChoice::Auto && IsSoftwareGl(gl)) {
                    why = "the GL driver is " + gl + ", a software rasteriser";
                    SDL_DestroyRenderer(b.renderer);
                    b.renderer = nullptr;
                    // The GL renderer remade the window for GL; a fresh one keeps the software
                    // path free of a GL framebuffer.
                    SDL_DestroyWindow(b.window);
                    if (!openWindow()) return false;
                } else {
                    Log::Info("Renderer: GPU (", gl.empty() ? "accelerated" : gl, ")");
                }
            }
        }
        if (!b.renderer) {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            b.renderer = SDL_CreateRenderer(b.window, -1, SDL_RENDERER_SOFTWARE);
            soft = true;
        }
        if (!b.renderer) {
            Log::Error("No renderer: ", SDL_GetError());
            return false;
        }
        b.software = soft;
        if (soft) Log::Info("Renderer: software (", why, ")");
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(b.renderer, &info);
        Log::Info("Window ", b.place.rect.w, "x", b.place.rect.h, ", renderer ", info.name ? info.name : "?");
        b.applied = b.place.rect;
        b.placeDeadline = SDL_GetTicks64() + kFrameWaitMs;
        float ddpi = 0;
        if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) Screen::SetDpi(ddpi);
    }
    InstallDevice(b.renderer, b.software);
    b.started = true;
    UpdateScreenSize();

    Engine::SetPass(FramePass::Input, [] { EventSystem::Process(); });
    // Nobody sees a hidden window: the user-interface pass still runs (its buttons keep working)
    // but nothing is drawn.
    Engine::SetPass(FramePass::Draw, [] { DrawPass::Run(B().hidden ? nullptr : B().still.get()); });
    Engine::SetPass(FramePass::Present, [] {
        BackendState& st = B();
        if (st.hidden) {
            st.still->Discard();
            Screenshots::EndOfFrame(nullptr);
        } else {
            Screenshots::EndOfFrame(st.still.get());
            st.still->Present();
        }
        if (st.still->LastPresented()) {
            FrameStats::MarkFirstPresent();
            st.stillFrames = 0;
        } else if (st.still->LastHeld()) {
            st.stillFrames = 0;  // pictures on their way: not at rest
        } else {
            ++st.stillFrames;
        }
    });
    return true;
}

void SdlBackend::Stop() {
    BackendState& b = B();
    if (!b.started) return;
    if (b.placeDirty) SavePlace();
    SetCurrentDevice(nullptr);
    b.still.reset();
    b.device.reset();
    if (b.accel) SDL_SensorClose(b.accel);
    UnplugVirtualPad();
    ClosePads();
    if (b.renderer) SDL_DestroyRenderer(b.renderer);
    if (b.surface) SDL_FreeSurface(b.surface);
    if (b.window) SDL_DestroyWindow(b.window);
    b = BackendState{};
    SDL_Quit();
}

void SdlBackend::PumpEvents() {
    BackendState& b = B();
    if (!b.started) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: Engine::RequestQuit(); break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        UpdateScreenSize();
                        b.still->Invalidate();
                        FollowPlace();
                        break;
                    case SDL_WINDOWEVENT_MOVED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_RESTORED: FollowPlace(); break;
                    case SDL_WINDOWEVENT_EXPOSED: b.still->Invalidate(); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: World::SendApplicationFocus(true); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: World::SendApplicationFocus(false); break;
                    default: break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    Input::PointerDown(Input::kMouseId, FromWindow(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    Input::PointerUp(Input::kMouseId, FromWindow(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                if (e.motion.state & SDL_BUTTON_LMASK)
                    Input::PointerMove(Input::kMouseId, FromWindow(e.motion.x, e.motion.y));
                else
                    Input::MouseHover(FromWindow(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                // Touchpads send fractions of a step; a "natural" direction is turned back.
                float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                Input::MouseWheel(FromWindow(e.wheel.mouseX, e.wheel.mouseY),
                                  {e.wheel.preciseX * sign, e.wheel.preciseY * sign});
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                Vector2 p{e.tfinger.x * Screen::Width(), (1 - e.tfinger.y) * Screen::Height()};
                int id = static_cast<int>(e.tfinger.fingerId & 0x3fffffff);
                if (e.type == SDL_FINGERDOWN) Input::PointerDown(id, p);
                if (e.type == SDL_FINGERMOTION) Input::PointerMove(id, p);
                if (e.type == SDL_FINGERUP) Input::PointerUp(id, p);
                break;
            }
            case SDL_KEYDOWN:
                if (e.key.repeat) break;
                if (e.key.keysym.sym == SDLK_F11) ToggleFullscreen();
                // Escape leaves full screen, and does only that.
                if (e.key.keysym.sym == SDLK_ESCAPE && b.fullscreen) {
                    ToggleFullscreen();
                    break;
                }
                Input::KeyDown(MapKey(e.key.keysym.sym));
                break;
            case SDL_KEYUP: Input::KeyUp(MapKey(e.key.keysym.sym)); break;
            case SDL_CONTROLLERDEVICEADDED: OpenPad(e.cdevice.which); break;
            case SDL_CONTROLLERDEVICEREMOVED: ClosePad(e.cdevice.which); break;
            case SDL_CONTROLLERBUTTONDOWN: Input::PadButtonDown(MapPadButton(e.cbutton.button)); break;
            case SDL_CONTROLLERBUTTONUP: Input::PadButtonUp(MapPadButton(e.cbutton.button)); break;
            default: break;
        }
    }
    ReadPadStick();
    UpdateVisibility();
    if (b.window) {
        SettlePlace();
        if (b.placeDirty && SDL_GetTicks64() - b.placeChangedAt >= kPlaceSaveDelayMs) SavePlace();
    }
    if (b.accel) {
        float data[3] = {0, 0, 0};
        if (SDL_SensorGetData(b.accel, data, 3) == 0)
            Input::SetAccelerometer({data[0] / SDL_STANDARD_GRAVITY, data[1] / SDL_STANDARD_GRAVITY,
                                     data[2] / SDL_STANDARD_GRAVITY});
    }
}

namespace {
SDL_Joystick*& VirtualPad() {
    static SDL_Joystick* pad = nullptr;
    return pad;
}

int ButtonIndex(PadButton b) {
    switch (b) {
        case PadButton::A: return SDL_CONTROLLER_BUTTON_A;
        case PadButton::B: return SDL_CONTROLLER_BUTTON_B;
        case PadButton::X: return SDL_CONTROLLER_BUTTON_X;
        case PadButton::Y: return SDL_CONTROLLER_BUTTON_Y;
        case PadButton::Back: return SDL_CONTROLLER_BUTTON_BACK;
        case PadButton::Guide: return SDL_CONTROLLER_BUTTON_GUIDE;
        case PadButton::Start: return SDL_CONTROLLER_BUTTON_START;
        case PadButton::LeftShoulder: return SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
        case PadButton::RightShoulder: return SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
        case PadButton::DpadUp: return SDL_CONTROLLER_BUTTON_DPAD_UP;
        case PadButton::DpadDown: return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
        case PadButton::DpadLeft: return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
        case PadButton::DpadRight: return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
        case PadButton::LeftStick: return SDL_CONTROLLER_BUTTON_LEFTSTICK;
        case PadButton::RightStick: return SDL_CONTROLLER_BUTTON_RIGHTSTICK;
        case PadButton::Other: break;
    }
    return -1;
}
}  // namespace

bool SdlBackend::PlugInVirtualPad() {
    if (VirtualPad()) return true;
    if (!B().started) return false;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Virtual controller";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        Log::Error("A virtual game controller could not be made: ", SDL_GetError());
        return false;
    }
    VirtualPad() = SDL_JoystickOpen(index);
    if (!VirtualPad()) {
        Log::Error("The virtual game controller could not be opened: ", SDL_GetError());
        SDL_JoystickDetachVirtual(index);
        return false;
    }
    return true;
}

void SdlBackend::UnplugVirtualPad() {
    SDL_Joystick* pad = VirtualPad();
    if (!pad) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
    SDL_JoystickClose(pad);
    VirtualPad() = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
}

void SdlBackend::SetVirtualPadButton(PadButton b, bool down) {
    const int i = ButtonIndex(b);
    if (VirtualPad() && i >= 0) SDL_JoystickSetVirtualButton(VirtualPad(), i, down ? 1 : 0);
}

void SdlBackend::SetVirtualPadStick(Vector2 v) {
    if (!VirtualPad()) return;
    auto axis = [](float f) { return static_cast<Sint16>(std::clamp(f, -1.0f, 1.0f) * 32767); };
    SDL_JoystickSetVirtualAxis(VirtualPad(), SDL_CONTROLLER_AXIS_LEFTX, axis(v.x));
    SDL_JoystickSetVirtualAxis(VirtualPad(), SDL_CONTROLLER_AXIS_LEFTY, axis(-v.y));
}

bool SdlBackend::IsHeadless() { return B().headless; }
bool SdlBackend::IsSoftware() { return B().software; }

void SdlBackend::SetTitle(const std::string& title) {
    BackendState& b = B();
    b.title = title;
    if (b.window) SDL_SetWindowTitle(b.window, title.c_str());
}

std::string SdlBackend::Title() { return B().title; }

void SdlBackend::ToggleFullscreen() {
    BackendState& b = B();
    if (!b.window) return;
    b.fullscreen = !b.fullscreen;
    SDL_SetWindowFullscreen(b.window, b.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    UpdateScreenSize();
}

void SdlBackend::Resize(int width, int height) {
    BackendState& b = B();
    if (!b.started || width <= 0 || height <= 0) return;
    if (b.window) {
        SDL_SetWindowSize(b.window, width, height);
    } else if (b.surface) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
        if (!r) {
            if (s) SDL_FreeSurface(s);
            Log::Error("Offscreen surface could not be resized: ", SDL_GetError());
            return;
        }
        SetCurrentDevice(nullptr);
        b.still.reset();
        b.device.reset();
        SDL_DestroyRenderer(b.renderer);
        SDL_FreeSurface(b.surface);
        b.surface = s;
        b.renderer = r;
        InstallDevice(r, true);
    }
    UpdateScreenSize();
}

RenderDevice* SdlBackend::Device() { return B().still.get(); }

SdlBackend::Held SdlBackend::HeldPictures() {
    const BackendState& b = B();
    return b.device ? b.device->HeldPictures() : Held{};
}

bool SdlBackend::LastFrameDrawn() { return B().still && B().still->LastPresented(); }
bool SdlBackend::IsHidden() { return B().hidden; }

void SdlBackend::WaitForWork(uint64_t frameStartMs) {
    BackendState& b = B();
    if (!b.started || b.headless) return;
    if (b.device) b.device->TidyUp();
    uint64_t now = SDL_GetTicks64();
    uint64_t spent = now - frameStartMs;
    // Drawing paces itself on a vsync'd GPU renderer; a skipped or software frame does not.
    bool drew = b.still->LastPresented();
    if (drew && !b.software) return;
    uint64_t wait = spent < 16 ? 16 - spent : 0;
    // At rest (two frames in a row showed nothing new) or hidden, the loop wakes for input or a
    // window event at once and otherwise ticks slowly, which is enough for timed routines.
    if (b.hidden)
        wait = std::max<uint64_t>(wait, kHiddenTickMs);
    else if (b.stillFrames >= 2)
        wait = std::max<uint64_t>(wait, kStillTickMs);
    if (wait == 0) return;
    if (drew && b.stillFrames == 0 && !b.hidden) {
        SDL_Delay(static_cast<Uint32>(wait));
        return;
    }
    SDL_WaitEventTimeout(nullptr, static_cast<int>(wait));
}

bool IsSoftwareGl(std::string_view glRenderer) {
    std::string s(glRenderer);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (s.find(name) != std::string::npos) return true;
    return false;
}

void NullBackend::Install(int width, int height) {
    Screen::Set(width, height);
    SetCurrentDevice(nullptr);
    Engine::SetPass(FramePass::Input, [] { EventSystem::Process(); });
    Engine::SetPass(FramePass::Draw, [] { DrawPass::Run(nullptr); });
}

}  // namespace engine
