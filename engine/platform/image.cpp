#include "engine/platform/image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>
#include <webp/decode.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/core/log.h"

namespace engine {
namespace {
void EnsureImageLib() {
    // A static local is initialised once even when several threads arrive together, so later calls
    // cost only a check. The formats allocated inside are deliberately not freed: each keeps a
    // reference for the life of the process.
    static bool done = [] {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        // SDL shares one pixel-format record per format among all surfaces and frees it with
        // the last of them. Pictures decode on several threads at once, so the formats the
        // decoder meets are held for good: no thread frees a record another is taking up.
        for (Uint32 f : {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB24,
                         SDL_PIXELFORMAT_BGR24, SDL_PIXELFORMAT_RGB888})
            SDL_AllocFormat(f);
        return true;
    }();
    (void)done;
}
// A PNG of 8-bit RGB or RGBA rows (every picture the game ships) is read by libpng straight
// into the picture's own rows: no decoder surface beside it. For a 2720x1320 sky that surface
// is 14 MiB more at the moment the picture decodes. Anything else (a palette, grey, 16 bits, a
// transparent colour) is left to SDL_image and its conversion, as are files libpng refuses.
struct PngInput {
    // Borrowed from the caller's string_view, so those bytes must outlive the read.
    const unsigned char* data;
    size_t size;
    // Offset of the next unread byte; it never passes size, which keeps the subtraction in
    // ReadPngBytes from wrapping.
    size_t at;
};

void ReadPngBytes(png_structp png, png_bytep out, png_size_t n) {
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    // Compares with what is left rather than adding to the offset, so a huge n cannot overflow.
    // With size 100 and at 90, a request for 20 exceeds the 10 left and ends the read; png_error
    // does not return.
    if (n > in->size - in->at) png_error(png, "picture data ends early");
    std::memcpy(out, in->data + in->at, n);
    in->at += n;
}

// libpng requires an error handler that does not return. The text goes into the caller's buffer,
// whose 200 bytes must match the limit here and the array type in ReadPlainPng, and the jump lands
// at the setjmp there.
[[noreturn]] void PngFailed(png_structp png, png_const_charp message) {
    auto* why = static_cast<char*>(png_get_error_ptr(png));
    std::snprintf(why, 200, "%s", message ? message : "the picture's data is damaged");
    png_longjmp(png, 1);
}
void PngWarned(png_structp, png_const_charp) {}  // a note about a chunk the game does not read

// How a plain file is read: whole into `picture` (RGB or RGBA rows, interlaced or not), or, with
// `take`, an opaque RGB file not interlaced a row at a time into `row`, each handed to `take`.
struct PngReading {
    Bitmap* picture = nullptr;
    // Row pointers for libpng. The caller owns the vector so that a jump inside ReadPlainPng skips
    // no destructor.
    std::vector<png_bytep>* rows = nullptr;
    // Must already be width * 4 bytes; ReadPlainPng compares the size before libpng writes into
    // it.
    std::vector<uint8_t>* row = nullptr;
    const std::function<bool(const uint8_t*)>* take = nullptr;
};

// No object with a destructor lives in this frame: a damaged file jumps back to the setjmp.
enum class PngRead { Done, NotPlain, Failed };
// Reads the header, decides whether the file is plain, and only then touches pixels, so NotPlain
// leaves the picture and the callback untouched. Failed may come after some rows were written or
// handed out. Every way out destroys the libpng structs, and why is filled when the answer is
// Failed.
PngRead ReadPlainPng(std::string_view bytes, const PngReading& to, char (&why)[200]) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, why, PngFailed, PngWarned);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(why, sizeof why, "out of memory");
        return PngRead::Failed;
    }
    PngInput in{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0};
    // Must precede the first libpng call that can fail, since PngFailed jumps here. png and info
    // are set before it and not reassigned on the way to a jump, so their values are still good
    // for the cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngRead::Failed;
    }
    png_set_read_fn(png, &in, ReadPngBytes);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
    const bool byRows = to.take != nullptr;
    // The size comparison ties libpng's reading of the header to the one the caller checked and
    // allocated for. Transparency is asked for after png_read_info, which has by then read the
    // chunks ahead of the pixel data.
    const bool plain =
        depth == 8 && !png_get_valid(png, info, PNG_INFO_tRNS) &&
        (byRows ? type == PNG_COLOR_TYPE_RGB && png_get_interlace_type(png, info) == PNG_INTERLACE_NONE &&
                      static_cast<size_t>(w) * 4 == to.row->size()
                : (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_RGB_ALPHA) &&
                      static_cast<int>(w) == to.picture->width && static_cast<int>(h) == to.picture->height);
    if (!plain) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngRead::NotPlain;
    }
    // Opaque RGB gets a fourth byte of 255 per pixel: a row 2720 wide grows from 8160 to 10880
    // bytes. This and the interlace setting must come before png_read_update_info, which fixes the
    // row layout.
    if (type == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    if (!to.take) png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (to.take) {
        for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(png, to.row->data(), nullptr);
            // The callback can stop the read; that counts as Failed, with its own reason in why.
            if (!(*to.take)(to.row->data())) {
                std::snprintf(why, sizeof why, "no room for it");
                png_destroy_read_struct(&png, &info, nullptr);
                return PngRead::Failed;
            }
        }
    } else {
        to.picture->rgba.resize(static_cast<size_t>(w) * h * 4);
        to.rows->resize(h);
        // The pointers are taken after the resize, which may move the storage. Rows lie back to
        // back with no padding, as Bitmap expects, and an interlaced file fills them over several
        // passes.
        for (png_uint_32 y = 0; y < h; ++y) (*to.rows)[y] = to.picture->rgba.data() + static_cast<size_t>(y) * w * 4;
        png_read_image(png, to.rows->data());
    }
    // Reads on to the end of the file, so one cut off after its last row still ends as Failed.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return PngRead::Done;
}

// Big-endian, as PNG stores numbers: 00 00 0a a0 gives 2720. The bytes are widened to unsigned
// before shifting, so a top byte of 0x80 or more does not reach a sign bit.
uint32_t Be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint32_t Be16(const unsigned char* p) { return (uint32_t(p[0]) << 8) | p[1]; }
}  // namespace

std::optional<ImageHeader> ReadImageHeader(std::string_view bytes) {
    auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    if (n >= 12 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WEBP", 4) == 0) {
        // libwebp reads the size from the first chunks only; nothing is decoded or allocated.
        int w = 0, h = 0;
        if (!WebPGetInfo(b, n, &w, &h) || w <= 0 || h <= 0) return std::nullopt;
        return ImageHeader{ImageHeader::Format::Webp, static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
    }
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n >= 8 && std::memcmp(b, kPng, 8) == 0) {
        // The first chunk is IHDR: length 13, then width and height.
        if (n < 24 || Be32(b + 8) != 13 || std::memcmp(b + 12, "IHDR", 4) != 0) return std::nullopt;
        // Then the bit depth, the colour type, compression, filter and interlace.
        const bool opaqueRows = n >= 29 && b[24] == 8 && b[25] == 2 && b[28] == 0;
        return ImageHeader{ImageHeader::Format::Png, Be32(b + 16), Be32(b + 20), opaqueRows};
    }
    if (n >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff) {
        // Segments up to the first start-of-frame, which carries the size.
        size_t i = 2;
        while (i + 4 <= n) {
            if (b[i] != 0xff) return std::nullopt;
            unsigned char m = b[i + 1];
            if (m == 0xff) {  // fill byte
                ++i;
                continue;
            }
            if (m == 0xd8 || m == 0x01 || (m >= 0xd0 && m <= 0xd7)) {  // no length
                i += 2;
                continue;
            }
            if (m == 0xd9 || m == 0xda) return std::nullopt;  // image data before any frame
            size_t len = Be16(b + i + 2);
            if (len < 2) return std::nullopt;
            bool frame = m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
            if (frame) {
                if (i + 9 > n || len < 7) return std::nullopt;
                return ImageHeader{ImageHeader::Format::Jpeg, Be16(b + i + 7), Be16(b + i + 5)};
            }
            i += 2 + len;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<ImageHeader> CheckImageHeader(std::string_view bytes, std::string_view context,
                                            const ImageLimits& limits) {
    if (bytes.size() > limits.maxBytes) {
        Log::Warning(context, ": picture of ", bytes.size(), " bytes is larger than ", limits.maxBytes,
                     "; not decoded");
        return std::nullopt;
    }
    auto h = ReadImageHeader(bytes);
    if (!h) {
        Log::Warning(context, ": not a PNG, JPEG or WebP picture; not decoded");
        return std::nullopt;
    }
    if (h->width == 0 || h->height == 0 || h->width > limits.maxSide || h->height > limits.maxSide ||
        uint64_t(h->width) * h->height > limits.maxPixels) {
        Log::Warning(context, ": picture of ", h->width, " x ", h->height, " pixels is over the limit of ",
                     limits.maxSide, " a side and ", limits.maxPixels, " in all; not decoded");
        return std::nullopt;
    }
    return h;
}

std::optional<Bitmap> DecodeImage(std::string_view bytes, std::string_view context) {
    EnsureImageLib();
    if (bytes.empty()) {
        Log::Warning(context, ": no picture bytes");
        return std::nullopt;
    }
    auto header = CheckImageHeader(bytes, context);
    if (!header) return std::nullopt;
    if (header->format == ImageHeader::Format::Webp) {
        // Decoded straight into the picture's rows, allocated only once the header has passed
        // the limits.
        Bitmap img;
        img.width = static_cast<int>(header->width);
        img.height = static_cast<int>(header->height);
        img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
        const int stride = img.width * 4;
        if (!WebPDecodeRGBAInto(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), img.rgba.data(),
                                img.rgba.size(), stride)) {
            Log::Warning(context, ": not a readable picture (the WebP data is damaged)");
            return std::nullopt;
        }
        return img;
    }
    if (header->format == ImageHeader::Format::Png) {
        Bitmap img;
        img.width = static_cast<int>(header->width);
        img.height = static_cast<int>(header->height);
        std::vector<png_bytep> rows;
        char why[200] = "";
        switch (ReadPlainPng(bytes, {&img, &rows, nullptr, nullptr}, why)) {
            case PngRead::Done:
                return img;
            case PngRead::Failed:
                Log::Warning(context, ": not a readable picture (", why, ")");
                return std::nullopt;
            case PngRead::NotPlain:
                break;
        }
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // Decoded as the format its header names, so no other decoder is tried on the bytes.
    const char* type = header->format == ImageHeader::Format::Png ? "PNG" : "JPG";
    SDL_Surface* s = rw ? IMG_LoadTyped_RW(rw, 1, type) : nullptr;
    if (s && (static_cast<uint32_t>(s->w) != header->width || static_cast<uint32_t>(s->h) != header->height)) {
        Log::Warning(context, ": picture decoded to another size than its header says; not used");
        SDL_FreeSurface(s);
        return std::nullopt;
    }
    if (!s) {
        Log::Warning(context, ": not a readable picture (", IMG_GetError(), ")");
        return std::nullopt;
    }
    Bitmap img;
    // The two layouts PNG pictures come in (RGB and RGBA, 8 bits) go straight into the
    // picture: converting through another surface first costs a full-size copy more and, for a
    // background, some 20 ms. Anything else (a palette, a colour key) takes SDL's conversion.
    const Uint32 format = s->format->format;
    if ((format == SDL_PIXELFORMAT_RGB24 || format == SDL_PIXELFORMAT_ABGR8888) && !SDL_HasColorKey(s) &&
        SDL_LockSurface(s) == 0) {
        img.width = s->w;
        img.height = s->h;
        img.rgba.resize(static_cast<size_t>(s->w) * s->h * 4);
        const size_t row = static_cast<size_t>(s->w) * 4;
        for (int y = 0; y < s->h; ++y) {
            const uint8_t* from = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
            uint8_t* to = img.rgba.data() + static_cast<size_t>(y) * row;
            if (format == SDL_PIXELFORMAT_ABGR8888) {
                std::memcpy(to, from, row);
                continue;
            }
            for (int x = 0; x < s->w; ++x, from += 3, to += 4) {
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
                to[3] = 255;
            }
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
        return img;
    }
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(s);
    if (!conv) {
        Log::Warning(context, ": picture could not be converted (", SDL_GetError(), ")");
        return std::nullopt;
    }
    img.width = conv->w;
    img.height = conv->h;
    img.rgba.resize(static_cast<size_t>(conv->w) * conv->h * 4);
    SDL_LockSurface(conv);
    for (int y = 0; y < conv->h; ++y)
        std::memcpy(img.rgba.data() + static_cast<size_t>(y) * conv->w * 4,
                    static_cast<uint8_t*>(conv->pixels) + static_cast<size_t>(y) * conv->pitch,
                    static_cast<size_t>(conv->w) * 4);
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    return img;
}

// Other formats are turned away before CheckImageHeader, which would log them. On Failed, begin
// and some rows may already have been delivered, so the caller must discard what it built from
// them.
PngRows ReadPngRows(std::string_view bytes, std::string_view context,
                    const std::function<bool(int width, int height)>& begin,
                    const std::function<void(const uint8_t* row)>& row) {
    auto header = ReadImageHeader(bytes);
    if (!header || header->format != ImageHeader::Format::Png) return PngRows::NotOpaqueRgb;
    if (!CheckImageHeader(bytes, context)) return PngRows::Failed;
    std::vector<uint8_t> buffer(static_cast<size_t>(header->width) * 4);
    bool begun = false;
    auto take = [&](const uint8_t* r) {
        // begin waits for the first decoded row, so it is not called for a file that turns out
        // NotPlain.
        if (!begun) {
            begun = true;
            if (!begin(static_cast<int>(header->width), static_cast<int>(header->height))) return false;
        }
        row(r);
        return true;
    };
    char why[200] = "";
    // Made here rather than in ReadPlainPng, whose frame may be left by a jump that runs no
    // destructors.
    const std::function<bool(const uint8_t*)> taking = take;
    const PngRead read = ReadPlainPng(bytes, {nullptr, nullptr, &buffer, &taking}, why);
    switch (read) {
        case PngRead::Done:
            return PngRows::Done;
        case PngRead::NotPlain:
            return PngRows::NotOpaqueRgb;
        case PngRead::Failed:
            break;
    }
    Log::Warning(context, ": not a readable picture (", why, ")");
    return PngRows::Failed;
}

std::optional<Bitmap> LoadImageFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Warning("Picture file missing: ", path);
        return std::nullopt;
    }
    std::ostringstream ss;
    // An empty file leaves an empty string, which DecodeImage reports and refuses.
    ss << in.rdbuf();
    return DecodeImage(ss.str(), path);
}

namespace {
// The caller frees the surface. With rgb24 the alpha is dropped, not blended, so a transparent
// pixel keeps its stored colour. Rows are placed by pitch: 5 pixels of RGB are 15 bytes, but SDL
// pads the row to 16.
SDL_Surface* ToSurface(const Bitmap& image, bool rgb24) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(
        0, image.width, image.height, rgb24 ? 24 : 32,
        rgb24 ? SDL_PIXELFORMAT_RGB24 : SDL_PIXELFORMAT_ABGR8888);
    if (!s) return nullptr;
    SDL_LockSurface(s);
    for (int y = 0; y < image.height; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        const uint8_t* src = image.rgba.data() + static_cast<size_t>(y) * image.width * 4;
        if (!rgb24) {
            std::memcpy(row, src, static_cast<size_t>(image.width) * 4);
        } else {
            for (int x = 0; x < image.width; ++x) {
                row[x * 3 + 0] = src[x * 4 + 0];
                row[x * 3 + 1] = src[x * 4 + 1];
                row[x * 3 + 2] = src[x * 4 + 2];
            }
        }
    }
    SDL_UnlockSurface(s);
    return s;
}

// These stream functions reach the output string through data1; it belongs to EncodePng and must
// outlive the stream.
Sint64 SizeRw(SDL_RWops* rw) { return static_cast<std::string*>(rw->hidden.unknown.data1)->size(); }
size_t WriteRw(SDL_RWops* rw, const void* p, size_t size, size_t n) {
    static_cast<std::string*>(rw->hidden.unknown.data1)->append(static_cast<const char*>(p), size * n);
    // SDL expects the number of items, not bytes: 10 items of 4 bytes append 40 and answer 10.
    return n;
}
int CloseRw(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}
}  // namespace

std::optional<std::string> EncodePng(const Bitmap& image, bool rgb24) {
    EnsureImageLib();
    // Guards the copy in ToSurface, which trusts width and height; surplus pixel bytes are
    // ignored.
    if (image.Empty() || image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
        return std::nullopt;
    SDL_Surface* s = ToSurface(image, rgb24);
    if (!s) return std::nullopt;
    std::string out;
    SDL_RWops* rw = SDL_AllocRW();
    rw->size = SizeRw;
    rw->write = WriteRw;
    rw->close = CloseRw;
    // The stream can only grow: seeking is refused and reading gives nothing.
    rw->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->hidden.unknown.data1 = &out;
    // The 1 closes the stream through CloseRw, which frees rw but leaves the string alone.
    int rc = IMG_SavePNG_RW(s, rw, 1);
    SDL_FreeSurface(s);
    if (rc != 0) {
        Log::Error("PNG encoding failed: ", IMG_GetError());
        return std::nullopt;
    }
    return out;
}

bool SavePng(const Bitmap& image, const std::string& path, bool rgb24) {
    // Encoding comes before opening, so a picture that cannot be encoded leaves an existing file
    // untouched.
    auto bytes = EncodePng(image, rgb24);
    if (!bytes) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    // Also catches a failed open, since writing to an unopened stream leaves it in a failed state.
    if (!out) {
        Log::Error("Picture could not be written to ", path);
        return false;
    }
    return true;
}

}  // namespace engine
