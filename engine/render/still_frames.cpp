#include "engine/render/still_frames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/core/frame_stats.h"
#include "engine/core/scenes.h"
#include "engine/render/texture.h"

namespace engine {

bool StillFrames::Frame::operator==(const Frame& o) const {
    if (commands != o.commands || indices != o.indices || vertices.size() != o.vertices.size()) return false;
    // Vertices are plain floats: compared as bytes, so a NaN never counts as a change each frame.
    return vertices.empty() ||
           std::memcmp(vertices.data(), o.vertices.data(), vertices.size() * sizeof(Vertex)) == 0;
}

void StillFrames::Clear(Color c) {
    Command cmd{Op::Clear};
    cmd.color = c;
    _pending.commands.push_back(cmd);
}

void StillFrames::DrawTriangles(const Texture* texture, const std::vector<Vertex>& vertices,
                                const std::vector<int>& indices, BlendMode blend) {
    if (vertices.empty() || indices.empty()) return;
    Command cmd{Op::Draw};
    cmd.blend = blend;
    cmd.texture = texture;
    cmd.version = texture ? texture->version : 0;
    if (texture) texture->drawnInScene = Scenes::LoadCount() + 1;
    cmd.firstVertex = static_cast<uint32_t>(_pending.vertices.size());
    cmd.vertexCount = static_cast<uint32_t>(vertices.size());
    cmd.firstIndex = static_cast<uint32_t>(_pending.indices.size());
    cmd.indexCount = static_cast<uint32_t>(indices.size());
    _pending.vertices.insert(_pending.vertices.end(), vertices.begin(), vertices.end());
    _pending.indices.insert(_pending.indices.end(), indices.begin(), indices.end());
    _pending.commands.push_back(cmd);
}

void StillFrames::SetClip(std::optional<Rect> rect) {
    Command cmd{rect ? Op::Clip : Op::NoClip};
    if (rect) cmd.clip = *rect;
    _pending.commands.push_back(cmd);
}

namespace {

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect Cut(const PixelRect& a, int x0, int y0, int x1, int y1) {
    const int ax0 = std::max(a.x, x0), ay0 = std::max(a.y, y0);
    const int ax1 = std::min(a.x + a.w, x1), ay1 = std::min(a.y + a.h, y1);
    if (ax1 <= ax0 || ay1 <= ay0) return {};
    return {ax0, ay0, ax1 - ax0, ay1 - ay0};
}

uint64_t Mix(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Drawings are filtered and rounded to whole pixels: a pixel or two round their vertices
// may change with them.
constexpr int kBoxMargin = 2;
// At most this many rectangles are drawn and shown in one frame; near ones are joined.
constexpr size_t kMaxDamageRects = 8;
// Two rectangles are drawn as one when that adds no more than this many pixels.
constexpr int64_t kJoinSlack = 64 * 64;
// Beyond this many differing drawings, or this share of the screen, the frame is drawn whole.
constexpr int kMaxDifferences = 256;
constexpr double kMaxDamagedShare = 0.6;

}  // namespace

void StillFrames::Items(const Frame& f, std::vector<Item>& out) const {
    out.clear();
    const int w = Width(), h = Height();
    std::optional<Rect> clip;
    auto boxOf = [&](const Vertex* v, uint32_t count) {
        float x0 = v[0].x, y0 = v[0].y, x1 = v[0].x, y1 = v[0].y;
        for (uint32_t k = 1; k < count; ++k) {
            x0 = std::min(x0, v[k].x), y0 = std::min(y0, v[k].y);
            x1 = std::max(x1, v[k].x), y1 = std::max(y1, v[k].y);
        }
        PixelRect box{};
        // A NaN or a vertex far away: the whole screen, to be safe.
        if (!(x0 >= -1e6f && y0 >= -1e6f && x1 <= 1e6f && y1 <= 1e6f)) {
            box = {0, 0, w, h};
        } else {
            const int bx0 = static_cast<int>(std::floor(x0)) - kBoxMargin;
            const int by0 = static_cast<int>(std::floor(y0)) - kBoxMargin;
            const int bx1 = static_cast<int>(std::ceil(x1)) + kBoxMargin;
            const int by1 = static_cast<int>(std::ceil(y1)) + kBoxMargin;
            box = Cut({bx0, by0, bx1 - bx0, by1 - by0}, 0, 0, w, h);
        }
        if (clip && !box.Empty()) {
            // As the device rounds a clip (a pixel wider on every side, to be safe).
            const int cx = static_cast<int>(std::floor(clip->x)), cy = static_cast<int>(std::floor(clip->y));
            const int cw = static_cast<int>(std::ceil(clip->width)), ch = static_cast<int>(std::ceil(clip->height));
            box = cw <= 0 || ch <= 0 ? PixelRect{} : Cut(box, cx - 1, cy - 1, cx + cw + 1, cy + ch + 1);
        }
        return box;
    };
    for (uint32_t i = 0; i < f.commands.size(); ++i) {
        const Command& c = f.commands[i];
        uint64_t hash = 1469598103934665603ull;
        hash = Mix(hash, &c.op, sizeof c.op);
        switch (c.op) {
            case Op::Clip: clip = c.clip; continue;
            case Op::NoClip: clip.reset(); continue;
            case Op::Clear:
                hash = Mix(hash, &c.color, sizeof c.color);
                out.push_back({i, 0, 0, 0, 0, hash, clip, {0, 0, w, h}, false});  // the clear takes no clip
                continue;
            case Op::Draw: break;
        }
        hash = Mix(hash, &c.blend, sizeof c.blend);
        hash = Mix(hash, &c.texture, sizeof c.texture);
        hash = Mix(hash, &c.version, sizeof c.version);
        if (clip) hash = Mix(hash, &*clip, sizeof *clip);
        const Vertex* v = f.vertices.data() + c.firstVertex;
        const int* idx = f.indices.data() + c.firstIndex;
        // A batch of quads (four corners and two triangles each, drawn in order) counts quad by
        // quad: one part moving in a batch of many damages only where that part was and is.
        bool quads = c.vertexCount % 4 == 0 && c.indexCount == c.vertexCount / 4 * 6 && c.vertexCount > 4;
        for (uint32_t q = 0; quads && q < c.vertexCount / 4; ++q)
            for (int k = 0; k < 6; ++k) quads &= idx[q * 6 + k] >= static_cast<int>(q * 4) && idx[q * 6 + k] < static_cast<int>(q * 4 + 4);
        if (!quads) {
            hash = Mix(hash, v, c.vertexCount * sizeof(Vertex));
            hash = Mix(hash, idx, c.indexCount * sizeof(int));
            out.push_back({i, 0, c.vertexCount, 0, c.indexCount, hash, clip, boxOf(v, c.vertexCount), false});
            continue;
        }
        for (uint32_t q = 0; q < c.vertexCount / 4; ++q) {
            uint64_t qh = Mix(hash, v + q * 4, 4 * sizeof(Vertex));
            for (int k = 0; k < 6; ++k) {
                const int local = idx[q * 6 + k] - static_cast<int>(q * 4);
                qh = Mix(qh, &local, sizeof local);
            }
            out.push_back({i, q * 4, 4, q * 6, 6, qh, clip, boxOf(v + q * 4, 4), false});
        }
    }
}

bool StillFrames::SameItem(const Frame& fa, const Item& a, const Frame& fb, const Item& b) const {
    if (a.afresh || a.hash != b.hash || a.clip.has_value() != b.clip.has_value()) return false;
    if (a.vertexCount != b.vertexCount || a.indexCount != b.indexCount) return false;
    if (a.clip && std::memcmp(&*a.clip, &*b.clip, sizeof(Rect)) != 0) return false;
    const Command& ca = fa.commands[a.command];
    const Command& cb = fb.commands[b.command];
    if (ca.op != cb.op || ca.blend != cb.blend || ca.texture != cb.texture || ca.version != cb.version ||
        std::memcmp(&ca.color, &cb.color, sizeof ca.color) != 0)
        return false;
    if (ca.op != Op::Draw) return true;
    if (std::memcmp(fa.vertices.data() + ca.firstVertex + a.firstVertex, fb.vertices.data() + cb.firstVertex + b.firstVertex,
                    a.vertexCount * sizeof(Vertex)) != 0)
        return false;
    // Indices relative to the item's first corner.
    const int* ia = fa.indices.data() + ca.firstIndex + a.firstIndex;
    const int* ib = fb.indices.data() + cb.firstIndex + b.firstIndex;
    for (uint32_t k = 0; k < a.indexCount; ++k)
        if (ia[k] - static_cast<int>(a.firstVertex) != ib[k] - static_cast<int>(b.firstVertex)) return false;
    return true;
}

bool StillFrames::Damage(std::vector<PixelRect>& out) {
    out.clear();
    const int w = Width(), h = Height();
    if (!_shownValid || w != _shownWidth || h != _shownHeight) return false;
    const std::vector<Item>& a = _shownItems;
    const std::vector<Item>& b = _pendingItems;
    // The shortest edit between the two lists of drawings (Myers): what is in both, in the same
    // order, draws the same pixels wherever no other drawing differs.
    const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
    const int most = std::min(n + m, kMaxDifferences);
    const int off = most + 1;
    std::vector<int> v(2 * most + 3, 0);
    std::vector<std::vector<int>> trace;
    int found = -1;
    for (int d = 0; d <= most && found < 0; ++d) {
        trace.push_back(v);
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && v[k - 1 + off] < v[k + 1 + off])) ? v[k + 1 + off] : v[k - 1 + off] + 1;
            int y = x - k;
            while (x < n && y < m && SameItem(_shown, a[x], _pending, b[y])) ++x, ++y;
            v[k + off] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    if (found < 0) return false;
    std::vector<PixelRect> boxes;
    int x = n, y = m;
    for (int d = found; d > 0; --d) {
        const std::vector<int>& pv = trace[d];
        const int k = x - y;
        const int pk = (k == -d || (k != d && pv[k - 1 + off] < pv[k + 1 + off])) ? k + 1 : k - 1;
        const int px = pv[pk + off], py = px - pk;
        while (x > px && y > py) --x, --y;  // in both
        if (x == px) boxes.push_back(b[y - 1].box);  // only in the new frame
        else boxes.push_back(a[x - 1].box);  // only in the old one
        x = px, y = py;
    }
    std::erase_if(boxes, [](const PixelRect& r) { return r.Empty(); });
    // Join rectangles that lie close, then the pairs that cost least to join, to a few.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < boxes.size() && !joined; ++i)
            for (size_t j = i + 1; j < boxes.size() && !joined; ++j) {
                const PixelRect u = Union(boxes[i], boxes[j]);
                if (u.Area() <= boxes[i].Area() + boxes[j].Area() + kJoinSlack) {
                    boxes[i] = u;
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                }
            }
    }
    while (boxes.size() > kMaxDamageRects) {
        size_t bi = 0, bj = 1;
        int64_t best = std::numeric_limits<int64_t>::max();
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const int64_t cost = Union(boxes[i], boxes[j]).Area() - boxes[i].Area() - boxes[j].Area();
                if (cost < best) best = cost, bi = i, bj = j;
            }
        boxes[bi] = Union(boxes[bi], boxes[bj]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(bj));
    }
    int64_t area = 0;
    for (const PixelRect& r : boxes) area += r.Area();
    if (static_cast<double>(area) > kMaxDamagedShare * w * h) return false;
    out = std::move(boxes);
    return true;
}

void StillFrames::DrawDamage() {
    // One pass over the frame, cut to the rectangle round all the damage: each drawing reaches
    // the device once, which then keeps and makes its copies as it would for a whole frame.
    PixelRect all{};
    for (const PixelRect& r : _damage) all = Union(all, r);
    const bool cut = static_cast<double>(all.Area()) <= kMaxDamagedShare * Width() * Height();
    if (cut) _target->SetDamage(all);
    // The drawings' afresh marks are set as they are drawn: the list stays as Damage read it.
    _drawnUpTo = 0;
    _target->SetClip(std::nullopt);
    ReplayCommands();
    if (cut) _target->SetDamage(std::nullopt);
    _target->PresentRects(_damage);
    FrameStats::MarkPartial(cut ? all.Area() : static_cast<int64_t>(Width()) * Height());
}

void StillFrames::Replay() {
    if (_drawnUpTo == 0) {
        _target->SetClip(std::nullopt);
        if (_target->KeepsPixels()) Items(_pending, _pendingItems);
    }
    ReplayCommands();
}

void StillFrames::ReplayCommands() {
    size_t item = 0;
    for (; _drawnUpTo < _pending.commands.size(); ++_drawnUpTo) {
        const Command& c = _pending.commands[_drawnUpTo];
        // A drawing the device scaled afresh may come from a copy at the next frame, a pixel or
        // two apart: it counts as changed then, so a frame drawn in part stays as a whole one.
        const uint64_t afresh = _target->AfreshDraws();
        switch (c.op) {
            case Op::Clear: _target->Clear(c.color); break;
            case Op::Clip: _target->SetClip(c.clip); break;
            case Op::NoClip: _target->SetClip(std::nullopt); break;
            case Op::Draw:
                _v.assign(_pending.vertices.begin() + c.firstVertex,
                          _pending.vertices.begin() + c.firstVertex + c.vertexCount);
                _i.assign(_pending.indices.begin() + c.firstIndex,
                          _pending.indices.begin() + c.firstIndex + c.indexCount);
                _target->DrawTriangles(c.texture, _v, _i, c.blend);
                if (_target->AfreshDraws() != afresh) {
                    while (item < _pendingItems.size() && _pendingItems[item].command < _drawnUpTo) ++item;
                    for (size_t k = item; k < _pendingItems.size() && _pendingItems[k].command == _drawnUpTo; ++k)
                        _pendingItems[k].afresh = true;
                }
                break;
        }
    }
}

void StillFrames::DecodeAtDrawnSizes() {
    // A large picture about to decode, with none kept for this screen, that every draw of this
    // frame scales whole to one size (give or take a pixel) decodes straight to that size.
    struct Drawn {
        const Texture* texture;
        int width, height;
        bool whole;
    };
    std::vector<Drawn> drawn;
    for (const Command& c : _pending.commands) {
        if (c.op != Op::Draw || !c.texture || !c.texture->MayDecodeAtDrawnSize()) continue;
        int w = 0, h = 0;
        const bool whole = _target->WholeDrawnSize(c.texture, {_pending.vertices.data() + c.firstVertex, c.vertexCount},
                                                   {_pending.indices.data() + c.firstIndex, c.indexCount}, w, h);
        auto it = std::find_if(drawn.begin(), drawn.end(), [&](const Drawn& d) { return d.texture == c.texture; });
        if (it == drawn.end()) {
            drawn.push_back({c.texture, w, h, whole});
        } else if (!whole || std::abs(it->width - w) > 2 || std::abs(it->height - h) > 2) {
            it->whole = false;
        } else {
            it->width = std::max(it->width, w);
            it->height = std::max(it->height, h);
        }
    }
    for (const Drawn& d : drawn)
        if (d.whole) d.texture->DecodeAtDrawnSize(d.width, d.height, {Width(), Height()});
}

bool StillFrames::PrefetchPictures(bool spread) {
    bool ready = true;
    size_t budget = _preparePixels;
    bool worked = false;  // something was made in this frame
    // Work goes on while the frame has time and pixels left. A frame that has no time left (one
    // that loaded a scene) starts none, unless the screen has been held for a few frames
    // already: then it makes one piece at least, so the frames it may hold are never all spent
    // doing nothing.
    auto mayWork = [&] {
        if (budget == 0) return false;
        return (!worked && _heldFrames >= kWorkAnywayAfterHeld) || FrameStats::FrameElapsedMs() < kPrepareUntilMs;
    };
    // The first piece of a frame may be of any size (a large copy at drawn size is made in
    // one go); later ones fit what is left.
    auto step = [&] { return worked ? std::min(budget, kPreparePiecePixels) : std::numeric_limits<size_t>::max(); };
    auto spend = [&](size_t pixels) {
        worked = true;
        budget -= std::min(budget, pixels);
    };
    DecodeAtDrawnSizes();
    const Texture* last = nullptr;
    for (const Command& c : _pending.commands) {
        const Texture* t = c.texture;
        if (c.op != Op::Draw || !t || t == last) continue;
        last = t;
        if (!t->Prefetch()) {
            ready = false;
        } else if (spread && t->AwaitsDevice() &&
                   std::find(_prepared.begin(), _prepared.end(), t) == _prepared.end()) {
            // Handed over as it arrives, so its decoded pixels go while others still decode.
            for (;;) {
                if (!mayWork()) {
                    ready = false;
                    break;
                }
                const size_t made = _target->Prepare(t, step());
                if (made == 0) {
                    _prepared.push_back(t);
                    break;
                }
                spend(made);
            }
        }
    }
    if (!ready || !spread) return ready;
    // Every picture is at hand: what their first draw would make (copies at their drawn size)
    // is made now, behind the old screen, so the frame that shows them only copies pixels.
    for (const Command& c : _pending.commands) {
        if (c.op != Op::Draw || !c.texture) continue;
        const std::span<const Vertex> v(_pending.vertices.data() + c.firstVertex, c.vertexCount);
        const std::span<const int> i(_pending.indices.data() + c.firstIndex, c.indexCount);
        for (;;) {
            if (!mayWork()) return false;
            const Prepared made = _target->PrepareDraw(c.texture, v, i, step());
            if (made.waiting) ready = false;
            if (made.pixels == 0) break;
            spend(made.pixels);
        }
    }
    if (!ready) return false;
    // The frame's own drawing comes on top of what was made in it: one that spent most of its
    // time preparing shows in the next.
    return !worked || FrameStats::FrameElapsedMs() < kShowAfterWorkMs;
}

std::optional<Bitmap> StillFrames::ReadPixels() {
    // An accelerated target's back buffer holds nothing usable after a present: draw the frame.
    if (_drawnUpTo == 0) PrefetchPictures(false);  // they decode side by side while Replay waits
    Replay();
    return _target->ReadPixels();
}

void StillFrames::Present() {
    // A new scene: pictures it does not draw leave the device, and its first frame is drawn whole.
    if (uint64_t scene = Scenes::LoadCount() + 1; scene != _scene) {
        _scene = scene;
        _shownValid = false;
        if (Texture::ReleaseIdle(scene, *this) > 0) _target->Released();
    }
    bool same = _drawnUpTo == 0 && _shownValid && _pending == _shown;
    // The pictures a new frame needs decode side by side on workers. Until all are in, and
    // handed to the device a few each frame, the screen keeps what it shows: a scene change
    // shows the old scene a few frames longer rather than one frame lasting the whole decode,
    // and nothing appears half drawn. Before the first present there is nothing to keep, and
    // the frame waits for them. So does one held back kMaxHeldFrames times: a loop running
    // faster than the screen (off screen) must not run on for seconds showing nothing new.
    _lastHeld = false;
    if (!same && _drawnUpTo == 0) {
        const bool mayHold = _presented > 0 && _heldFrames < kMaxHeldFrames;
        _lastHeld = !PrefetchPictures(mayHold) && mayHold;
    }
    _heldFrames = _lastHeld ? _heldFrames + 1 : 0;
    if (!_lastHeld) _prepared.clear();
    if (_lastHeld) {
        _lastPresented = false;
        _pending.Clear();
        // Waiting for the workers anyway: what the device put off (giving back the pages of
        // the last scene's pictures) is done here, not in the frame that loaded the scene.
        if (FrameStats::FrameElapsedMs() < kSpareBeforeMs) _target->SpareTime();
        // The held frame gives the workers most of its time. Off screen nothing paces the
        // loop: without this the frames it may hold pass in a millisecond, and the frame after
        // them waits for the whole decode at once.
        const double left = kHeldFrameMs - FrameStats::FrameElapsedMs();
        if (left >= 1) DecodeQueue::Shared().WaitIdle(std::chrono::milliseconds(static_cast<int>(left)));
        return;
    }
    // Where the screen keeps its pixels, only what differs from the shown frame is drawn and
    // shown; a frame whose differences all lie off screen shows nothing new.
    const bool keeps = !same && _target->KeepsPixels();
    bool partial = false;
    if (keeps) {
        if (_drawnUpTo == 0) {
            Items(_pending, _pendingItems);
            partial = Damage(_damage);
            if (partial && _damage.empty()) same = true;
        } else {
            // Drawn in part already (a picture was let go of, the screen was read): the next
            // frame cannot tell what this one drew how, and is drawn whole.
            Items(_pending, _pendingItems);
            for (Item& i : _pendingItems) i.afresh = true;
        }
    }
    _lastPresented = !same;
    _sameInRow = same ? _sameInRow + 1 : 0;
    if (_sameInRow == kRestFrames) _target->AtRest();
    if (!same) {
        if (partial) {
            DrawDamage();
            ++_partialPresented;
        } else if (keeps && _drawnUpTo == 0) {
            // Drawn whole with the items just compared: the drawing marks them as it goes
            // (Replay would list them again).
            _target->SetClip(std::nullopt);
            ReplayCommands();
            _target->Present();
        } else {
            Replay();
            _target->Present();
        }
        if (++_presented == 1) Texture::EndDecodeOnLoad();
    }
    if (keeps) {
        std::swap(_pending, _shown);
        std::swap(_pendingItems, _shownItems);
        _shownWidth = Width();
        _shownHeight = Height();
        _shownValid = true;
    } else if (!same) {
        std::swap(_pending, _shown);
        _shownValid = true;
    }
    _pending.Clear();
    _drawnUpTo = 0;
    // A picture drawn larger than its reduced copy has its full size now: the next frame,
    // which names the new version, draws it.
    Texture::PollFullPictures();
    if (FrameStats::FrameElapsedMs() < kSpareBeforeMs) _target->SpareTime();
}

void StillFrames::Discard() {
    _pending.Clear();
    _drawnUpTo = 0;
    _lastPresented = false;
}

void StillFrames::Forget(const Texture* texture) {
    std::erase(_prepared, texture);
    // The pending frame may still name this texture: draw what is recorded while the texture
    // lives (the rest follows at present time). A later
    // texture at the same address must not pass for this one, so the shown frame is void.
    for (const Command& c : _pending.commands)
        if (c.op == Op::Draw && c.texture == texture) {
            Replay();
            break;
        }
    _shownValid = false;
    _target->Forget(texture);
}

}  // namespace engine
