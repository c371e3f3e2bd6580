#pragma once
// What a software device keeps of each picture: the picture at its own size (the source) and
// copies of it, or of one sprite's rectangle of it, prepared at the size they are drawn. A
// sprite that keeps its size then costs a plain 1:1 copy a frame instead of a fresh scaling.
//
// The handles are the device's own; this class only decides when to make, keep and drop them:
// - the first size a picture is drawn at is copied at once (a new scene's pictures are scaled
//   once, not twice); another is copied once it is asked for a second time in this or the last
//   drawn frame, so a picture whose size changes every frame (a zoom) is not copied at each step;
// - a copy unused for `idleFrames` drawn frames goes, and beyond `budgetBytes` the copies used
//   longest ago go first;
// - a source that has gone unused for `idleFrames` while copies of it are drawn goes too (a
//   2700-pixel background drawn at 1280 then costs 1280 pixels); it is made again on demand;
//   one that is cheap to make again goes after fewer frames;
// - a texture of a new version loses its source and copies at once.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Texture;

class DrawnCopies {
public:
    // Which part of the source and at what size: the source rectangle (pixels), the drawn size,
    // the mirroring baked into the copy, and the part of the drawn rectangle that is kept (a
    // picture larger than the screen keeps only what shows).
    struct Key {
        int sx = 0, sy = 0, sw = 0, sh = 0;
        int dw = 0, dh = 0;
        bool flipX = false, flipY = false;
        int vx = 0, vy = 0, vw = 0, vh = 0;
        bool operator==(const Key&) const = default;
    };
    struct Copy {
        void* handle = nullptr;
        size_t bytes = 0;
        bool opaque = false;  // every pixel fully covers: drawn without blending
        bool uniform = false;  // every pixel is `colour` (a plain layer, stretched)
        uint32_t colour = 0;
    };

    DrawnCopies(std::function<void(void*)> destroy, size_t budgetBytes, uint64_t idleFrames);
    ~DrawnCopies();
    DrawnCopies(const DrawnCopies&) = delete;
    DrawnCopies& operator=(const DrawnCopies&) = delete;

    // The source of this version of the texture (marked used), or null.
    void* Source(const Texture* t, unsigned version);
    // A `cheap` source comes back in a few milliseconds (a picture read back at its drawn
    // size): it goes after `cheapIdleFrames` frames in which only its copies were drawn.
    void SetSource(const Texture* t, unsigned version, void* handle, size_t bytes, bool cheap = false);
    // A copy for this key of this version (marked used), or null.
    const Copy* Find(const Texture* t, unsigned version, const Key& key);
    // Notes that the key was asked for without a copy; true when a copy is worth making now.
    bool Wanted(const Texture* t, unsigned version, const Key& key);
    // What Wanted would answer now, without noting the ask (a frame prepared ahead of its draw).
    bool WouldWant(const Texture* t, unsigned version, const Key& key) const;
    void Add(const Texture* t, unsigned version, const Key& key, Copy copy);
    // Drops everything held for the texture (it is going away).
    void Forget(const Texture* t);
    // A frame was drawn: drops what went idle and what exceeds the budget.
    void EndFrame();
    // Drops the cheap sources of which copies are held (nothing is being drawn).
    void DropCheapSources();
    // Drops the sources that only their copies were drawn from in the last drawn frame: a
    // screen at rest keeps what it shows, and a new size decodes the picture again on a worker.
    void DropSourcesDrawnFromCopies();
    // The textures whose source is held and is not cheap to make again.
    std::vector<const Texture*> CostlySources() const;

    void SetBudget(size_t bytes) { _budget = bytes; }
    size_t CopyBytes() const { return _copyBytes; }
    size_t SourceBytes() const { return _sourceBytes; }
    size_t CopyCount() const;
    // Bytes of sources and copies dropped since the last call.
    size_t TakeFreedBytes() { return std::exchange(_freed, 0); }
    uint64_t Frame() const { return _frame; }

private:
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Held {
        Copy copy;
        uint64_t used = 0;
    };
    struct Entry {
        unsigned version = 0;
        void* source = nullptr;
        size_t sourceBytes = 0;
        uint64_t sourceUsed = 0;
        bool cheap = false;
        std::unordered_map<Key, Held, KeyHash> copies;
        std::vector<std::pair<Key, uint64_t>> seen;  // asked for without a copy, and when
    };
    // The entry of this texture at this version; an older one is emptied first.
    Entry& At(const Texture* t, unsigned version);
    void DropCopies(Entry& e);
    void DropSource(Entry& e);

    std::function<void(void*)> _destroy;
    size_t _budget;
    uint64_t _idle;
    static constexpr uint64_t kCheapIdleFrames = 30;
    uint64_t _frame = 1;
    size_t _copyBytes = 0, _sourceBytes = 0, _freed = 0;
    std::unordered_map<const Texture*, Entry> _entries;
};

}  // namespace engine
