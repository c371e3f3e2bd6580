/*
 * Binds the names used in templates and scene files to widget types, and turns a screen point into
 * a transform's own coordinates through the canvas above it.
 */
#include "engine/ui/widgets.h"

#include "engine/data/component_registry.h"
#include "engine/data/fields.h"
#include "engine/ui/canvas.h"
#include "engine/ui/cover_screen.h"
#include "engine/ui/fit_in_parent.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/screen_anchor.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

namespace engine {

void RectMask2D::Fields(FieldVisitor& v) { Field(v, "softness", softness); }

void RegisterWidgetComponents() {
    ComponentRegistry::Register<Toggle>("Toggle");
    ComponentRegistry::Register<Slider>("Slider");
    // Registered under the string its TypeName returns, which is not the class name.
    ComponentRegistry::Register<ScrollView>("ScrollRect");
    ComponentRegistry::Register<CoverScreen>("CoverScreen");
    ComponentRegistry::Register<FitInParent>("FitInParent");
    ComponentRegistry::Register<ScreenAnchor>("ScreenAnchor");
}

Vector2 ScreenPointToLocal(const Transform& space, Vector2 screen) {
    const Canvas* canvas = FindCanvas(space);
    // Without a canvas the pixels serve as world coordinates at z 0; the inverse transform below
    // still applies.
    Vector3 world = canvas ? canvas->ScreenToWorld(screen) : Vector3{screen.x, screen.y, 0};
    return space.InverseTransformPoint(world).XY();
}

}  // namespace engine
