/*
 * Climbs from a transform to its root canvas and refits that canvas's scaler when the window is
 * taller than wide.
 */
#include "cars/tall_screen.h"

#include "engine/core/scene_object.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"

namespace CarScene {

engine::CanvasScaler* FitTallScreen(engine::Transform& t) {
    engine::Canvas* c = engine::FindCanvas(t);
    engine::Canvas* root = c ? c->RootCanvas() : nullptr;
    engine::CanvasScaler* scaler = root ? root->GetComponent<engine::CanvasScaler>() : nullptr;
    if (scaler && engine::Screen::Width() < engine::Screen::Height()) {
        scaler->matchWidthOrHeight = 0;
        // Applied at once, so sizes read right after this call already follow the new scale.
        engine::Canvas::UpdateAllLayouts();
    }
    return scaler;
}

}  // namespace CarScene
