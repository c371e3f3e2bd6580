#include "engine/platform/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace engine {
namespace {
void EnsureImageLib() {
    static bool done = [] {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        return true;
    }();
    (void)done;
}
}  // namespace

std::optional<Bitmap> DecodeImage(std::string_view bytes, std::string_view context) {
    EnsureImageLib();
    if (bytes.empty()) {
        Log::Warning(context, ": no picture bytes");
        return std::nullopt;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!s) {
        Log::Warning(context, ": not a readable picture (", IMG_GetError(), ")");
        return std::nullopt;
    }
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(s);
    if (!conv) {
        Log::Warning(context, ": picture could not be converted (", SDL_GetError(), ")");
        return std::nullopt;
    }
    Bitmap img;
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

std::optional<Bitmap> LoadImageFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Warning("Picture file missing: ", path);
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return DecodeImage(ss.str(), path);
}

namespace {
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

Sint64 SizeRw(SDL_RWops* rw) { return static_cast<std::string*>(rw->hidden.unknown.data1)->size(); }
size_t WriteRw(SDL_RWops* rw, const void* p, size_t size, size_t n) {
    static_cast<std::string*>(rw->hidden.unknown.data1)->append(static_cast<const char*>(p), size * n);
    return n;
}
int CloseRw(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}
}  // namespace

std::optional<std::string> EncodePng(const Bitmap& image, bool rgb24) {
    EnsureImageLib();
    if (image.Empty() || image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
        return std::nullopt;
    SDL_Surface* s = ToSurface(image, rgb24);
    if (!s) return std::nullopt;
    std::string out;
    SDL_RWops* rw = SDL_AllocRW();
    rw->size = SizeRw;
    rw->write = WriteRw;
    rw->close = CloseRw;
    rw->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->hidden.unknown.data1 = &out;
    int rc = IMG_SavePNG_RW(s, rw, 1);
    SDL_FreeSurface(s);
    if (rc != 0) {
        Log::Error("PNG encoding failed: ", IMG_GetError());
        return std::nullopt;
    }
    return out;
}

bool SavePng(const Bitmap& image, const std::string& path, bool rgb24) {
    auto bytes = EncodePng(image, rgb24);
    if (!bytes) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    if (!out) {
        Log::Error("Picture could not be written to ", path);
        return false;
    }
    return true;
}

}  // namespace engine
