#pragma once
// The backends the program runs on: an SDL2 window, the same drawing into an offscreen surface
// (headless: no display needed), or nothing at all (unit tests: no SDL).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/platform/image.h"

namespace engine {

class RenderDevice;

// Auto: the GPU renderer when the machine has a real GPU driver, the software one otherwise.
enum class RendererChoice { Auto, Gpu, Software };

struct WindowOptions {
    std::string title = "Constructor";
    // The window's class (X11 WM_CLASS, the Wayland app id): the desktop matches it to the
    // desktop entry of the same name for the task bar's name and icon. Empty: SDL's default.
    std::string appId;
    Bitmap icon;  // the window's own picture; empty: none
    // 0 x 0: in a window, the player's last window or the largest 16:9 one that fits the
    // screen; off screen, 1280x720. A size given opens centred and is not remembered.
    int width = 0;
    int height = 0;
    // The window's size and place are stored in the preferences when the player changes them,
    // and used at the next start.
    bool remember = true;
    bool fullscreen = false;
    bool headless = false;
    RendererChoice renderer = RendererChoice::Auto;
    // The software renderer draws and shows only what changed since the last frame; off, every
    // frame is drawn whole (the same pixels, at more cost).
    bool partialRedraw = true;
};

class SdlBackend {
public:
    static constexpr const char* kNoDisplay =
        "no display found (DISPLAY and WAYLAND_DISPLAY are unset or unreachable); use --headless to draw off screen";
    // Opens the window (or the offscreen surface) and installs the engine's input, draw and
    // present passes. False (logged) when SDL cannot start, or when a window is asked for and
    // SDL finds no display (it would draw to its off-screen or dummy driver, unseen).
    static bool Start(const WindowOptions& options);
    static void Stop();
    // Feeds pending window and input events to the engine; call once before every frame.
    static void PumpEvents();
    static bool IsHeadless();
    static bool IsSoftware();
    static void ToggleFullscreen();
    // The window's title (kept off screen too, where there is no window to show it).
    static void SetTitle(const std::string& title);
    static std::string Title();
    // Brings the window to the front (restored when minimised); the window manager may refuse.
    // Nothing off screen.
    static void Raise();
    // Resizes the drawing surface (the window, or the offscreen picture).
    static void Resize(int width, int height);
    static RenderDevice* Device();
    // What the software device holds of the pictures it draws (copies at drawn size, and the
    // pictures they are made from).
    struct Held {
        size_t copies = 0, copyBytes = 0, sourceBytes = 0;
        // The most pixels scaled in one step of making a copy (a large one is made in bands).
        size_t largestScaledStep = 0;
    };
    static Held HeldPictures();
    // The last frame put a new picture on the screen (false: unchanged or hidden, skipped).
    static bool LastFrameDrawn();
    static bool IsHidden();
    // Between frames in a window: keeps to 60 frames a second where vsync does not, and at rest
    // or hidden sleeps until input, a window event or the next slow tick.
    static void WaitForWork(uint64_t frameStartMs);

    // A game controller that exists only in software (the scripted child's, and tests'): SDL
    // reports it plugged in like a real one, and its buttons and stick reach the game through
    // the same events. False (logged) when SDL cannot make one.
    static bool PlugInVirtualPad();
    static void UnplugVirtualPad();
    static void SetVirtualPadButton(PadButton b, bool down);
    // The left stick, each axis -1..1 (y up).
    static void SetVirtualPadStick(Vector2 v);
};

// A GL renderer string that names a software rasteriser (llvmpipe, softpipe, swrast).
bool IsSoftwareGl(std::string_view glRenderer);

// No drawing and no SDL: sets the screen size and installs an input pass (tests).
class NullBackend {
public:
    static void Install(int width = 1280, int height = 720);
};

}  // namespace engine
