#pragma once
// Immediate-mode GUI, for components that draw in OnGUI. GUI coordinates are screen pixels
// with the origin at the top-left corner, y down.

#include "engine/core/math.h"

namespace engine {

class Texture;
class Sprite;
class RenderDevice;

class GUI {
public:
    // Draws the whole texture stretched over the rectangle.
    static void DrawTexture(Rect guiRect, const Texture* texture, Color tint = Color::White());
    static void DrawSprite(Rect guiRect, const Sprite& sprite, Color tint = Color::White());
    static void DrawRect(Rect guiRect, Color color);
    // An invisible, borderless button: true in the frame in which a press that began inside
    // the rectangle is released inside it.
    static bool Button(Rect guiRect);
    // A screen point (origin bottom-left) in GUI coordinates.
    static Vector2 ScreenToGui(Vector2 screen);

    // Draw pass internals.
    static void BeginPass(RenderDevice* device);
    static void EndPass();
};

}  // namespace engine
