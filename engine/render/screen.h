#pragma once
// The screen the game draws on: its size in pixels and density, kept current by the backend.
// Screen points have their origin at the bottom-left corner, y up; GUI points (immediate-mode
// GUI) have it at the top-left corner, y down.

namespace engine {

class Screen {
public:
    static int Width();
    static int Height();
    static float Dpi();
    static void Set(int width, int height);
    static void SetDpi(float dpi);
    // Bumped on every size change, so that layouts can tell they are stale.
    static unsigned Generation();
    // True while the window is shown and not minimised (always off screen); the backend keeps
    // it current. What the child can see: time that counts as play.
    static bool Shown();
    static void SetShown(bool shown);
};

}  // namespace engine
