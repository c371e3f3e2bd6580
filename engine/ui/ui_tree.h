#pragma once
// The order in which canvases and their graphics are drawn, shared by the draw pass and the
// pointer raycaster so that what is drawn on top is what takes the tap.

#include <functional>
#include <vector>

#include "engine/core/rect_transform.h"

namespace engine {

class Canvas;
class Graphic;

// Sorting groups (root canvases and nested override canvases) of overlay canvases, bottom to
// top; and those of camera and world canvases, which sort among world renderers.
std::vector<Canvas*> OverlayGroups();
std::vector<Canvas*> WorldGroups();

// Visits the graphics of one group in draw order (nested groups are left out). `masks` are
// the rectangle masks above the graphic, outermost first.
void ForEachGraphic(Canvas* group,
                    const std::function<void(Graphic*, const std::vector<const RectTransform*>& masks)>& visit);

}  // namespace engine
