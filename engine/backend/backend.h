#pragma once
// The backends the program runs on: an SDL2 window, the same drawing into an offscreen surface
// (headless: no display needed), or nothing at all (unit tests: no SDL).

#include <string>

namespace engine {

class RenderDevice;

struct WindowOptions {
    std::string title = "Constructor";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool headless = false;
    bool forceSoftware = false;
};

class SdlBackend {
public:
    // Opens the window (or the offscreen surface) and installs the engine's input, draw and
    // present passes. False (logged) when SDL cannot start.
    static bool Start(const WindowOptions& options);
    static void Stop();
    // Feeds pending window and input events to the engine; call once before every frame.
    static void PumpEvents();
    static bool IsHeadless();
    static bool IsSoftware();
    static void ToggleFullscreen();
    // Resizes the drawing surface (the window, or the offscreen picture).
    static void Resize(int width, int height);
    static RenderDevice* Device();
};

// No drawing and no SDL: sets the screen size and installs an input pass (tests).
class NullBackend {
public:
    static void Install(int width = 1280, int height = 720);
};

}  // namespace engine
