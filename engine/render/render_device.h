#pragma once
// What a backend draws with. Textures are uploaded lazily by the device; geometry comes in
// screen pixels with the origin at the top-left corner (the device's own space).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/platform/image.h"

namespace engine {

class Texture;

struct Vertex {
    float x, y;  // device pixels, top-left origin
    float u, v;  // 0..1 in the texture
    Color color;
};

enum class BlendMode { Alpha, Additive };

// A rectangle of whole device pixels.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
    int64_t Area() const { return Empty() ? 0 : static_cast<int64_t>(w) * h; }
    bool operator==(const PixelRect&) const = default;
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void Clear(Color c) = 0;
    // Triangles (three indices each) with an optional texture (null: solid colour).
    virtual void DrawTriangles(const Texture* texture, const std::vector<Vertex>& vertices,
                               const std::vector<int>& indices, BlendMode blend) = 0;
    // Later drawing is cut to this rectangle (device pixels, top-left origin); empty clears.
    virtual void SetClip(std::optional<Rect> rect) = 0;
    // The drawn picture so far, as RGBA rows top to bottom.
    virtual std::optional<Bitmap> ReadPixels() = 0;
    virtual void Present() = 0;
    // A device whose screen keeps its pixels from one present to the next can draw and show
    // only what changed: while a damage rectangle is set, all drawing (the clear included) is
    // cut to it as well as to SetClip's rectangle, and PresentRects shows just those parts.
    virtual bool KeepsPixels() const { return false; }
    virtual void SetDamage(std::optional<PixelRect> rect) { (void)rect; }
    virtual void PresentRects(std::span<const PixelRect> rects) {
        (void)rects;
        Present();
    }
    // Counts the drawings scaled afresh that a copy at their drawn size may draw next time,
    // a pixel or two apart: the same drawing in the next frame then counts as changed.
    virtual uint64_t AfreshDraws() const { return 0; }
    // Drops the device copy of a texture (the texture is going away or changed).
    virtual void Forget(const Texture* texture) = 0;
    // Makes the device copy of a texture ahead of its first draw, so a frame held back while
    // its pictures arrive can spread that work over the frames it waits: about `pixels` of it
    // a call. The pixels made, 0 once the copy is whole.
    virtual size_t Prepare(const Texture* texture, size_t pixels) {
        (void)texture, (void)pixels;
        return 0;
    }
    // Makes one piece (about `pixels` at most) of what the first draw of these triangles would
    // make: the device's copy of the picture, or a copy of it at the size it is drawn, so that
    // draw costs no more than later ones. The pictures must be at hand (Texture::Prefetch).
    struct Prepared {
        size_t pixels = 0;  // made by this call; 0 with nothing left to make now
        // Something is left for a later frame: the picture is needed again and decoding, or
        // the next piece is larger than `pixels`.
        bool waiting = false;
    };
    virtual Prepared PrepareDraw(const Texture* texture, std::span<const Vertex> vertices,
                                 std::span<const int> indices, size_t pixels) {
        (void)texture, (void)vertices, (void)indices, (void)pixels;
        return {};
    }
    // The size these triangles draw the whole picture at, when they draw it so (upright, not
    // mirrored, the device scaling it to a copy of that size): a picture read at that size
    // draws the same with no scaling, so a large one need never be whole in memory.
    virtual bool WholeDrawnSize(const Texture* texture, std::span<const Vertex> vertices,
                                std::span<const int> indices, int& width, int& height) {
        (void)texture, (void)vertices, (void)indices, (void)width, (void)height;
        return false;
    }
    // Nothing new has been drawn for a while: a moment to let go of what comes back cheaply.
    virtual void AtRest() {}
    // Many pictures were just forgotten at once (a scene change): a moment to give back what
    // they held.
    virtual void Released() {}
    // This frame has time left over (it was short, or held back for pictures): work that waits
    // for such a moment is done now.
    virtual void SpareTime() {}
};

// The device of the running backend, or null (no drawing: unit tests).
RenderDevice* CurrentDevice();
void SetCurrentDevice(RenderDevice* device);

}  // namespace engine
