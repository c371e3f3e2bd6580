/*
 * Flips an on/off setting on a tap and repaints the button to match. SwapBtn does the wiring and
 * drawing, while its subclasses answer IsOn and SetIsOn from whatever owns the setting. The button
 * keeps no copy of the state, so Awake and Click both draw from a fresh IsOn.
 */
#include "windows/swap_btn.h"

#include "audio/audio_controller.h"
#include "core/game_controller.h"
#include "core/prize_progress.h"
#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "windows/acceleration_state.h"

void SwapBtn::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_onUp", _onUp);
    engine::Field(v, "_onPress", _onPress);
    engine::Field(v, "_offUp", _offUp);
    engine::Field(v, "_offPress", _offPress);
}

void SwapBtn::Awake() {
    // Both refs must be filled before View, which skips whatever is missing.
    _btn = GetComponent<engine::Button>();
    _image = GetComponent<engine::Image>();
    if (engine::Button* b = _btn.Get()) b->onClick += engine::Handler<&SwapBtn::Click>(this);
    View(IsOn());
}

void SwapBtn::OnDestroy() {
    if (engine::Button* b = _btn.Get()) b->onClick -= engine::Handler<&SwapBtn::Click>(this);
}

void SwapBtn::View(bool onSound) {
    const std::shared_ptr<engine::Sprite>& up = onSound ? _onUp : _offUp;
    if (engine::Image* img = _image.Get()) img->sprite = up;
    if (engine::Button* b = _btn.Get()) {
        // Selected and disabled sprites stay as authored.
        engine::Selectable::SpriteState s = b->GetSpriteState();
        // The highlighted look uses the same sprite as the resting one; left alone, it would still
        // show the previous state's picture after a flip.
        s.highlightedSprite = up;
        s.pressedSprite = onSound ? _onPress : _offPress;
        b->SetSpriteState(std::move(s));
    }
}

void SwapBtn::Click() {
    SetIsOn(!IsOn());
    // Asks again instead of reusing the flipped value, so the picture shows what the setting
    // really holds.
    View(IsOn());
}

bool SounBtn::IsOn() const { return AudioController::isSoundOn(); }
void SounBtn::SetIsOn(bool value) { AudioController::setSoundOn(value); }

bool AccelerationBtn::IsOn() const { return AccelerationState::IsOn(); }
void AccelerationBtn::SetIsOn(bool value) { AccelerationState::SetIsOn(value); }

bool KeepPrizeProgressBtn::IsOn() const { return PrizeProgress::Keep(); }
void KeepPrizeProgressBtn::SetIsOn(bool value) {
    // The present gift count goes along with the choice, so PrizeProgress has it at the moment of
    // the switch.
    PrizeProgress::SetKeep(value, GameController::PlayerData().CountPrize());
}
