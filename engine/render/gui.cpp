/*
 * Turns immediate-mode GUI calls into quads on the device that BeginPass puts in a shared slot,
 * and answers button hits from the input state. Outside a pass the slot is null and drawing calls
 * do nothing. Button needs no device, so it works outside a pass too.
 */
#include "engine/render/gui.h"

#include "engine/input/input.h"
#include "engine/render/render_device.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"

namespace engine {
namespace {
RenderDevice*& Device() {
    static RenderDevice* d = nullptr;
    return d;
}
void Quad(Rect r, const Texture* t, float u0, float v0, float u1, float v1, Color c) {
    RenderDevice* d = Device();
    if (!d) return;
    std::vector<Vertex> v = {{r.xMin(), r.yMin(), u0, v0, c}, {r.xMax(), r.yMin(), u1, v0, c},
                             {r.xMax(), r.yMax(), u1, v1, c}, {r.xMin(), r.yMax(), u0, v1, c}};
    d->DrawTriangles(t, v, {0, 1, 2, 0, 2, 3}, BlendMode::Alpha);
}
// Edges count as inside, so two touching rectangles both hit on their shared edge.
bool InGui(Rect r, Vector2 screen) {
    Vector2 g = GUI::ScreenToGui(screen);
    return g.x >= r.xMin() && g.x <= r.xMax() && g.y >= r.yMin() && g.y <= r.yMax();
}
}  // namespace

// On a screen 720 high, y 700 becomes 20; applying it twice gives the point back.
Vector2 GUI::ScreenToGui(Vector2 screen) { return {screen.x, static_cast<float>(Screen::Height()) - screen.y}; }

void GUI::DrawTexture(Rect r, const Texture* texture, Color tint) {
    if (!texture) return;
    Quad(r, texture, 0, 0, 1, 1, tint);
}

void GUI::DrawSprite(Rect r, const Sprite& s, Color tint) {
    const Texture* t = s.GetTexture().get();
    if (!t || t->Width() <= 0 || t->Height() <= 0) return;
    Rect sr = s.GetRect();
    // Texture pixels become 0..1 coordinates: x 64 in a texture 256 wide gives 0.25.
    Quad(r, t, sr.x / t->Width(), sr.y / t->Height(), (sr.x + sr.width) / t->Width(),
         (sr.y + sr.height) / t->Height(), tint);
}

void GUI::DrawRect(Rect r, Color color) { Quad(r, nullptr, 0, 0, 1, 1, color); }

bool GUI::Button(Rect r) {
    return Input::PointerReleasedThisFrame() && InGui(r, Input::PointerPosition()) &&
           InGui(r, Input::PointerPressPosition());
}

void GUI::BeginPass(RenderDevice* device) {
    Device() = device;
    // Clears a clip left by earlier drawing, which would cut the GUI too.
    if (device) device->SetClip(std::nullopt);
}
void GUI::EndPass() { Device() = nullptr; }

}  // namespace engine
