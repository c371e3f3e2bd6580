#pragma once
// Draws a frame only when it differs from the one on screen. The draw pass talks to this device,
// which writes the frame's commands down; at present time they go to the real device only when
// they are not the very commands of the picture already shown (a still menu, a finished puzzle),
// so a scene at rest costs no rasterising and no presenting.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/render/render_device.h"

namespace engine {

class StillFrames final : public RenderDevice {
public:
    // `preparePixels`: at most this many pixels of pictures and their copies are made in one
    // frame held back for them.
    explicit StillFrames(RenderDevice* target, size_t preparePixels = kPreparePixelsPerFrame)
        : _target(target), _preparePixels(preparePixels) {}

    int Width() const override { return _target->Width(); }
    int Height() const override { return _target->Height(); }
    void Clear(Color c) override;
    void DrawTriangles(const Texture* texture, const std::vector<Vertex>& vertices,
                       const std::vector<int>& indices, BlendMode blend) override;
    void SetClip(std::optional<Rect> rect) override;
    // Reading the picture back draws the frame first.
    std::optional<Bitmap> ReadPixels() override;
    // Presents the frame if it changed (LastPresented tells).
    void Present() override;
    void Forget(const Texture* texture) override;
    bool WholeDrawnSize(const Texture* texture, std::span<const Vertex> vertices, std::span<const int> indices,
                        int& width, int& height) override {
        return _target->WholeDrawnSize(texture, vertices, indices, width, height);
    }
    void AtRest() override { _target->AtRest(); }
    void Released() override { _target->Released(); }
    void SpareTime() override { _target->SpareTime(); }

    // The next frame is drawn whatever it holds (the window was exposed, resized, shown).
    void Invalidate() { _shownValid = false; }
    // Drops the recorded frame without drawing it (nobody sees the window).
    void Discard();
    bool LastPresented() const { return _lastPresented; }
    // The last frame changed but was held back: pictures it needs were still decoding.
    bool LastHeld() const { return _lastHeld; }
    uint64_t PresentedCount() const { return _presented; }
    // Of those, the frames drawn and shown only where they changed.
    uint64_t PartialCount() const { return _partialPresented; }

private:
    enum class Op : uint8_t { Clear, Draw, Clip, NoClip };
    struct Command {
        Op op;
        BlendMode blend = BlendMode::Alpha;
        const Texture* texture = nullptr;
        unsigned version = 0;
        Color color{};
        Rect clip{};
        uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        bool operator==(const Command&) const = default;
    };
    struct Frame {
        std::vector<Command> commands;
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        void Clear() {
            commands.clear();
            vertices.clear();
            indices.clear();
        }
        bool operator==(const Frame& o) const;
    };
    void Replay();
    void ReplayCommands();  // from _drawnUpTo on, marking the drawings the device drew afresh
    // Draws the pending frame where it differs from the shown one (_damage) and shows those parts.
    void DrawDamage();
    // What differs between the shown frame and the pending one, as a few rectangles of the
    // screen: every pixel outside them is drawn by the same commands in the same order in both.
    // False when most of the screen changed (or the frames are too far apart to say cheaply).
    bool Damage(std::vector<PixelRect>& out);
    // Each drawing of a frame with the clip in force and the screen's pixels it may touch.
    struct Item {
        uint32_t command;
        // Which of the command's vertices and indices it is (all of them, or one quad of a batch).
        uint32_t firstVertex, vertexCount, firstIndex, indexCount;
        uint64_t hash;
        std::optional<Rect> clip;
        PixelRect box;
        bool afresh;  // the device scaled it without a copy (set as it is drawn)
    };
    void Items(const Frame& f, std::vector<Item>& out) const;
    bool SameItem(const Frame& fa, const Item& a, const Frame& fb, const Item& b) const;
    // Starts decoding every picture of the pending frame not yet at hand; true when all are.
    // With `spread`, decoded pictures also go to the device and the copies their draws make
    // are made, a few each frame, and it is true only once all are there (and the frame that
    // made the last of them has time left to draw).
    bool PrefetchPictures(bool spread);
    void DecodeAtDrawnSizes();

    RenderDevice* _target;
    Frame _pending, _shown;
    bool _shownValid = false;
    int _shownWidth = 0, _shownHeight = 0;
    std::vector<Item> _shownItems, _pendingItems;
    std::vector<PixelRect> _damage;
    size_t _drawnUpTo = 0;  // commands of the pending frame already sent to the target
    bool _lastPresented = false;
    bool _lastHeld = false;
    static constexpr int kMaxHeldFrames = 15;  // a quarter of a second at 60 frames a second
    int _heldFrames = 0;
    // Frames in a row that showed nothing new; at kRestFrames the device hears it is at rest.
    static constexpr int kRestFrames = 10;
    int _sameInRow = 0;
    // A held frame waits for the pictures until this much of it has passed, well inside a
    // sixtieth of a second.
    static constexpr double kHeldFrameMs = 12;
    // Pixels handed to the device in one held frame: a 2700x1280 background at most.
    static constexpr size_t kPreparePixelsPerFrame = 4u << 20;
    // A held frame starts no more of that work once this much of it has passed; one that made
    // something and is past kShowAfterWorkMs leaves the drawing to the next frame.
    static constexpr double kPrepareUntilMs = 8;
    // About a few milliseconds of such work: what one step of it makes at most.
    static constexpr size_t kPreparePiecePixels = 1u << 20;
    static constexpr double kShowAfterWorkMs = 6;
    static constexpr int kWorkAnywayAfterHeld = 4;
    // A frame this short so far has time to spare for the device's deferred work.
    static constexpr double kSpareBeforeMs = 5;
    size_t _preparePixels;
    std::vector<const Texture*> _prepared;  // handed over while the frame was held
    uint64_t _scene = 1;  // Scenes::LoadCount() + 1 at the last present (0 means never drawn)
    uint64_t _presented = 0;
    uint64_t _partialPresented = 0;
    std::vector<Vertex> _v;
    std::vector<int> _i;
};

}  // namespace engine
