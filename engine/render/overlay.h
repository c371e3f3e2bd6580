#pragma once
// Things drawn over everything else at the end of the draw pass (the toast, debugging aids),
// by name, in the order they were first set.

#include <functional>
#include <string>

namespace engine {

class RenderDevice;
using OverlayDrawer = std::function<void(RenderDevice*)>;

void SetOverlay(const std::string& name, OverlayDrawer drawer);
void DrawOverlays(RenderDevice* device);

}  // namespace engine
