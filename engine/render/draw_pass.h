#pragma once
// The draw pass: world renderers and camera canvases by sorting layer and order, then overlay
// canvases by their order, then the immediate-mode GUI pass.

namespace engine {

class RenderDevice;

class DrawPass {
public:
    // With a null device nothing is drawn but the GUI pass still runs (its buttons work).
    static void Run(RenderDevice* device);
    // Draws only the world and the canvases (no GUI pass).
    static void DrawScene(RenderDevice* device);
};

}  // namespace engine
