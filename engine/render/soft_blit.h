#pragma once
// Pixel loops the software device runs itself instead of SDL's renderer where SDL is slow: a
// picture turned by any angle (SDL fills it as two triangles at some 20 ns a pixel) and a
// picture drawn 1:1 with a tint or a fade (SDL then takes its generic blitter). They write
// straight into the screen's pixels, so the caller must have flushed the renderer's queue first.
//
// Pixels are 32-bit words, blue in the low byte and alpha (or nothing) in the top one: SDL's
// ARGB8888 (off screen) and RGB888 (an X window). Blending is the renderer's own: a source pixel
// is tinted, its alpha faded, then laid over (or added to) what is there.

#include <cstdint>
#include <memory>
#include <vector>

namespace engine::softblit {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Target {
    uint8_t* pixels = nullptr;
    int pitch = 0;  // bytes a row
    int width = 0, height = 0;
    Rect clip;  // nothing outside it is written (already within the target)
};

struct Source {
    const uint8_t* pixels = nullptr;  // ARGB8888
    int pitch = 0;
    int width = 0, height = 0;
};

struct Paint {
    uint8_t r = 255, g = 255, b = 255, a = 255;  // tint and opacity
    bool additive = false;
};

// The source's `from` rectangle laid 1:1 with its top-left corner at (x, y).
void Blit(const Source& src, Rect from, const Target& dst, int x, int y, Paint paint);

// A picture of one colour (an ARGB8888 pixel) laid over `where` as Blit would lay it: a screen
// dimmed by a tinted layer costs one multiply a channel.
void Fill(const Target& dst, Rect where, uint32_t argb, Paint paint);

// A rectangle of the source laid over a parallelogram of the screen: the texel corner
// (u0, v0) of the source goes to `origin`, (u1, v0) to origin + alongU and (u0, v1) to
// origin + alongV (texel units; u1 < u0 or v1 < v0 mirror). Each screen pixel whose centre lies
// inside takes the nearest texel, never one outside the rectangle.
struct Turned {
    float originX = 0, originY = 0;
    float alongUX = 0, alongUY = 0;
    float alongVX = 0, alongVY = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};
void BlitTurned(const Source& src, const Turned& quad, const Target& dst, Paint paint);

// Whether every pixel of the rectangle is solid (alpha 255).
bool Opaque(const Source& src, Rect r);
// Whether every pixel of the rectangle (within the source, not empty) is one value, `colour`.
bool Uniform(const Source& src, Rect r, uint32_t& colour);

// The `from` rectangle of the source scaled to `dw` x `dh` with linear filtering, exactly as
// SDL_SoftStretchLinear scales it with its SIMD loops, but only the part `window` of the scaled
// picture (within 0..dw, 0..dh) is made, into `out`. A large picture drawn larger than the
// screen then needs no scratch picture of its whole drawn size.
void ScaleLinear(const Source& src, Rect from, int dw, int dh, Rect window, uint8_t* out, int outPitch);

// ScaleLinear of a whole sw x sh picture to dw x dh, fed the picture's rows one at a time, top
// to bottom, as a decoder gives them: each scaled row is made once the rows it reads are in,
// and only two rows of the picture are held. The same pixels as ScaleLinear, so a large
// picture can be read at the size it is drawn without ever being whole in memory.
class RowScaler {
public:
    RowScaler(int sw, int sh, int dw, int dh, uint8_t* out, int outPitch);
    ~RowScaler();
    RowScaler(const RowScaler&) = delete;
    RowScaler& operator=(const RowScaler&) = delete;
    // The next row of the picture, sw pixels of 4 bytes.
    void Add(const uint8_t* row);
    // Every scaled row is made.
    bool Done() const { return _dh > 0 && _next == _dh; }

private:
    struct Plan;
    std::unique_ptr<Plan> _plan;
    int _sw, _sh, _dw = 0, _dh;
    uint8_t* _out;
    int _outPitch;
    int _y = -1;     // the last row added
    int _next = 0;   // the next scaled row to make
    std::vector<uint32_t> _rows[2];
};

// Rows of RGBA bytes (a decoded picture) turned into the renderer's ARGB8888 words.
void FromRgba(const uint8_t* rgba, int rgbaPitch, uint8_t* argb, int argbPitch, int width, int height);

}  // namespace engine::softblit
