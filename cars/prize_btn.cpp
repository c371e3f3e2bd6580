/*
 * Both buttons load the car scene when clicked. PrizeBtn also shows the prize count by recolouring
 * its boxes once, when it starts.
 */
#include "cars/prize_btn.h"

#include "core/game_controller.h"
#include "core/scene_switcher.h"
#include "engine/core/scenes.h"
#include "engine/data/fields.h"

void PrizeBtn::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_canOpenPrize", _canOpenPrize);
    engine::Field(v, "_colorBox", _colorBox);
    engine::Field(v, "_boxs", _boxs);
    engine::Field(v, "_clickZone", _clickZone);
}

void PrizeBtn::Start() {
    int filled = GameController::PlayerData().CountPrize();
    // Stops at the smaller of the count and the number of boxes: with 5 boxes, a count of 3
    // recolours boxes 0 to 2, and a count of 7 recolours all 5 without reading past the end.
    for (int i = 0; i < filled && i < static_cast<int>(_boxs.size()); ++i)
        if (engine::Image* box = _boxs[static_cast<size_t>(i)].Get()) box->sprite = _colorBox;
    if (engine::Button* b = _clickZone.Get()) {
        b->onClick += engine::Handler<&PrizeBtn::OpenCarStore>(this);
        b->SetInteractable(_canOpenPrize);
    }
}

void PrizeBtn::OpenCarStore() { engine::Scenes::Load(SceneNames::CarScene); }

void CupBtn::Fields(engine::FieldVisitor& v) { engine::Field(v, "_btn", _btn); }

void CupBtn::Awake() {
    if (engine::Button* b = _btn.Get()) b->onClick += engine::Handler<&CupBtn::OnClick>(this);
}

void CupBtn::OnClick() { engine::Scenes::Load(SceneNames::CarScene); }
