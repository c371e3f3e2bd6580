// The floor the game is measured against: a bare SDL2 program that opens a window with the
// software renderer (no GL framebuffer), then clears and presents at 60 frames a second. It
// prints the same figures line as the game's --stats, so the two compare in one run, and can
// keep the same frame log.
//   floor [--size WxH] [--frames N | --seconds S] [--headless] [--present-log FILE]

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/frame_stats.h"

int main(int argc, char** argv) {
    engine::FrameStats::Begin(120);
    int w = 1280, h = 720;
    unsigned long frames = 600;
    double seconds = 0;
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
            std::sscanf(argv[++i], "%dx%d", &w, &h);
        } else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            frames = std::strtoul(argv[++i], nullptr, 10);
        } else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
            seconds = std::strtod(argv[++i], nullptr);
        } else if (!std::strcmp(argv[i], "--headless")) {
            headless = true;
        } else if (!std::strcmp(argv[i], "--present-log") && i + 1 < argc) {
            if (!engine::FrameStats::LogPresents(argv[++i])) return 1;
        }
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(headless ? SDL_INIT_EVENTS : SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* r = nullptr;
    if (headless) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    } else {
        window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
        r = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    }
    if (!r) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    const Uint64 begin = SDL_GetTicks64();
    const Uint64 until = seconds > 0 ? begin + static_cast<Uint64>(seconds * 1000) : 0;
    bool quit = false;
    for (unsigned long f = 0; !quit && (until ? SDL_GetTicks64() < until : f < frames); ++f) {
        Uint64 start = SDL_GetTicks64();
        engine::FrameStats::FrameStart();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) quit = true;
        SDL_SetRenderDrawColor(r, 40, 120, 200, 255);
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
        engine::FrameStats::MarkFirstPresent();
        engine::FrameStats::FrameEnd(true);
        Uint64 spent = SDL_GetTicks64() - start;
        if (!headless && spent < 16) SDL_Delay(static_cast<Uint32>(16 - spent));
    }
    std::printf("%s\n", engine::FrameStats::Summary().c_str());
    std::fflush(stdout);
    SDL_DestroyRenderer(r);
    if (surface) SDL_FreeSurface(surface);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
