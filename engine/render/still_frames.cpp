#include "engine/render/still_frames.h"

#include <algorithm>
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

void StillFrames::Replay() {
    if (_drawnUpTo == 0) _target->SetClip(std::nullopt);
    for (; _drawnUpTo < _pending.commands.size(); ++_drawnUpTo) {
        const Command& c = _pending.commands[_drawnUpTo];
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
    // A new scene: pictures it does not draw leave the device.
    if (uint64_t scene = Scenes::LoadCount() + 1; scene != _scene) {
        _scene = scene;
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
    _lastPresented = !same;
    _sameInRow = same ? _sameInRow + 1 : 0;
    if (_sameInRow == kRestFrames) _target->AtRest();
    if (!same) {
        Replay();
        _target->Present();
        if (++_presented == 1) Texture::EndDecodeOnLoad();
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
