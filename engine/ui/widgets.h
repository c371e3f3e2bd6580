#pragma once
// The interactive widgets built on Selectable and the pointer handlers: Toggle, Slider and
// the scroll view (ScrollView, known to templates as "ScrollRect").

#include "engine/core/math.h"

namespace engine {

class Transform;

// Makes "Toggle", "Slider" and "ScrollRect" known to templates and scene files.
void RegisterWidgetComponents();

// A screen point (pixels, origin bottom-left) on the plane of the canvas that holds `space`,
// in the local coordinates of `space`. Outside any canvas the screen is taken as the world,
// as an overlay canvas does.
Vector2 ScreenPointToLocal(const Transform& space, Vector2 screen);

}  // namespace engine
