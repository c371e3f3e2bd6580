/*
 * Keeps the screen's size, density, visibility and generation in one shared state behind static
 * accessors.
 */
#include "engine/render/screen.h"

namespace engine {
namespace {
struct ScreenState {
    int width = 1280, height = 720;
    float dpi = 96;
    unsigned generation = 1;
    bool shown = true;
};
ScreenState& S() {
    static ScreenState s;
    return s;
}
}  // namespace

int Screen::Width() { return S().width; }
int Screen::Height() { return S().height; }
float Screen::Dpi() { return S().dpi; }
void Screen::Set(int width, int height) {
    // An unchanged size returns early, leaving the generation alone so layouts do not look stale.
    if (width == S().width && height == S().height) return;
    // Sizes of 0 or less become 1, so dividing by them stays defined.
    S().width = width > 0 ? width : 1;
    S().height = height > 0 ? height : 1;
    ++S().generation;
}
void Screen::SetDpi(float dpi) { S().dpi = dpi > 0 ? dpi : 96; }
unsigned Screen::Generation() { return S().generation; }
bool Screen::Shown() { return S().shown; }
void Screen::SetShown(bool shown) { S().shown = shown; }

}  // namespace engine
