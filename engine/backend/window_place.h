#pragma once
// Where the game's window opens: the place the player left it, when that is still on a
// screen, otherwise the largest 16:9 window that fits the screen's usable area with its
// decorations. Plain arithmetic over rectangles, so it is tested without a display; the SDL
// backend feeds it the displays and the window manager's borders.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Desktop coordinates, y down, as the window system gives them.
struct WindowRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const WindowRect&) const = default;
};

// The window manager's frame around the drawing area.
struct WindowBorders {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const WindowBorders&) const = default;
    bool Known() const { return top || left || bottom || right; }
};

struct WindowPlace {
    WindowRect rect;        // the drawing area, without the frame
    WindowBorders borders;  // the frame seen around it when it was stored
    bool maximized = false;
    bool operator==(const WindowPlace&) const = default;
};

class WindowGeometry {
public:
    static constexpr int kMinWidth = 320, kMinHeight = 180;
    static constexpr int kMaxFitWidth = 1920, kMaxFitHeight = 1080;
    // The preferences key of the remembered window.
    static constexpr const char* kPlaceKey = "windowPlace";

    // The largest 16:9 drawing area (at most 1920x1080, at least the window's minimum) whose
    // window, frame included, fits `usable`, centred there. A usable area with no size gives
    // 1280x720 at its corner.
    static WindowRect Fit(const WindowRect& usable, const WindowBorders& borders);
    // A drawing area of w x h whose framed window stands centred in `usable` (at its top-left
    // corner when it is the larger).
    static WindowRect Centred(const WindowRect& usable, int w, int h, const WindowBorders& borders);
    // The frame's rectangle around a drawing area.
    static WindowRect Framed(const WindowRect& area, const WindowBorders& borders);
    // The stored place when it can be used on these displays (their usable areas): enough of its
    // frame's top edge lies on one display for the player to see and grab it, and the whole
    // frame is no larger than that display's usable area. Otherwise nothing.
    static std::optional<WindowPlace> Usable(const WindowPlace& place, const std::vector<WindowRect>& displays);

    // "x,y,w,h,top,left,bottom,right,maximized"; nothing for text that is not one (sizes
    // outside the window's limits, borders over 512, coordinates past a million).
    static std::optional<WindowPlace> Parse(std::string_view text);
    static std::string Format(const WindowPlace& place);
};

}  // namespace engine
