#pragma once
// Decoded pictures: RGBA8 pixels in memory, decoded from PNG (libpng, SDL_image), lossless or
// lossy WebP (libwebp) and JPEG (SDL_image) bytes, and encoded back to PNG.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Bitmap {  // a decoded picture
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom

    bool Empty() const { return width <= 0 || height <= 0; }
    uint8_t* Pixel(int x, int y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
    const uint8_t* Pixel(int x, int y) const {
        return rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
    }
};

// What a picture file says of itself before it is decoded.
struct ImageHeader {
    enum class Format { Png, Jpeg, Webp } format = Format::Png;
    uint32_t width = 0;
    uint32_t height = 0;
    // A PNG of 8-bit RGB rows, not interlaced: opaque, and ReadPngRows reads it (unless a
    // transparent colour turns up further in the file).
    bool opaqueRows = false;
};
// Limits a picture from a file or the network must keep before it is decoded (a hostile
// header can make the decoder allocate gigabytes or write past its rows).
struct ImageLimits {
    uint64_t maxPixels = 4096ull * 4096ull;
    uint32_t maxSide = 8192;
    size_t maxBytes = 32u << 20;
};
// The format and size a PNG, JPEG or WebP declares; nothing when the bytes are none of them or
// the header is cut short.
std::optional<ImageHeader> ReadImageHeader(std::string_view bytes);
// The header when the bytes are a PNG, JPEG or WebP within the limits; otherwise nothing and a
// log line naming context and what is wrong.
std::optional<ImageHeader> CheckImageHeader(std::string_view bytes, std::string_view context,
                                            const ImageLimits& limits = {});

// Nothing (logged with context) when the bytes are not a PNG, JPEG or WebP within the default
// limits that its decoder can read.
std::optional<Bitmap> DecodeImage(std::string_view bytes, std::string_view context = "image");
std::optional<Bitmap> LoadImageFile(const std::string& path);
// A PNG of opaque 8-bit RGB rows, not interlaced (every large background), read a row at a
// time, so the whole picture never needs to be in memory: `begin` hears its size before the
// first row (false stops the read), then `row` gets each row as RGBA, top to bottom, in a
// buffer reused for the next. Failed (logged with context) when the file is damaged or over
// the limits; any other kind of file is left alone (NotOpaqueRgb, nothing logged).
enum class PngRows { Done, NotOpaqueRgb, Failed };
PngRows ReadPngRows(std::string_view bytes, std::string_view context,
                    const std::function<bool(int width, int height)>& begin,
                    const std::function<void(const uint8_t* row)>& row);
// PNG bytes of the picture; with rgb24 the alpha channel is dropped (a 24-bit RGB file).
std::optional<std::string> EncodePng(const Bitmap& image, bool rgb24 = false);
bool SavePng(const Bitmap& image, const std::string& path, bool rgb24 = false);

}  // namespace engine
