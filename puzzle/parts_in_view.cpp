/*
 * Compares the screen's generation number with the last one seen and asks the controller for one
 * refit per change.
 */
#include "puzzle/parts_in_view.h"

#include "engine/data/fields.h"
#include "engine/render/screen.h"
#include "puzzle/game_scene_controller.h"
#include "puzzle/item_obj.h"

void PartsInView::Fields(engine::FieldVisitor& v) { engine::Field(v, "_controller", _controller); }

void PartsInView::Start() { _generation = engine::Screen::Generation(); }

void PartsInView::LateUpdate() {
    if (engine::Screen::Generation() == _generation) return;
    // Stored first, so a missing controller does not leave the change pending.
    _generation = engine::Screen::Generation();
    if (GameSceneController* ctl = _controller.Get()) ctl->Refit();
}
