/*
 * Erases stored progress from a confirmation window, by a tap for the marks and by a sustained
 * press for the cars as well. Start connects the controls, and either choice runs its FreshStart
 * function and then destroys the window. HoldButton adds up time in Update between a press and a
 * release, redraws its ring as it goes, and raises OnHeld once. After that it stays inert until
 * Rearm.
 */
#include "windows/fresh_start_wnd.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "cars/cars_saves.h"
#include "core/finished_items.h"
#include "core/game_controller.h"
#include "core/localize.h"
#include "core/prize_progress.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/fields.h"
#include "engine/data/preferences.h"

// --- what it does -------------------------------------------------------------------------------

void FreshStart::ClearMarks() {
    FinishedItems::Clear();
    // The gift count sits in the player data as well as under a stored key, so both are cleared.
    GameController::PlayerData().SetCountPrize(0);
    engine::Preferences::DeleteKey(PrizeProgress::countKey);
    engine::Log::Info("Fresh start: the finished marks and the gift progress are cleared");
}

std::string FreshStart::ResetKey() {
    using namespace std::chrono;
    // Whole seconds are split at midnight UTC into a date and a time of day: 5 March 2024,
    // 07:08:09 ends the key with "20240305-070809".
    const auto now = floor<seconds>(engine::Time::UtcNow());
    const auto day = floor<days>(now);
    const year_month_day ymd{day};
    const hh_mm_ss hms{now - day};
    // The suffix takes 22 characters, which leaves 41 for the name before snprintf would cut the
    // end of the time off.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s.reset-%04d%02u%02u-%02d%02d%02d", Car::CarsSaves::_carsName, int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), int(hms.hours().count()), int(hms.minutes().count()),
                  int(hms.seconds().count()));
    return buf;
}

std::string FreshStart::ClearMarksAndCars() {
    ClearMarks();
    std::string kept;
    if (engine::Preferences::HasKey(Car::CarsSaves::_carsName)) {
        // The copy has to be made before ClearSaves below, while the stored text still holds the
        // cars.
        kept = ResetKey();
        engine::Preferences::SetString(kept, engine::Preferences::GetString(Car::CarsSaves::_carsName));
    }
    GameController::PlayerData().CarSaves().ClearSaves();
    engine::Log::Info("Fresh start: the garage is emptied", kept.empty() ? "" : "; its cars are kept under '" + kept + "'");
    return kept;
}

// --- the hold -----------------------------------------------------------------------------------

void HoldButton::Fields(engine::FieldVisitor& v) {
    // Must be above zero: Progress divides by it, and Awake already draws the ring through
    // Progress.
    engine::Field(v, "_holdSeconds", _holdSeconds);
    engine::Field(v, "_ring", _ring);
}

void HoldButton::Awake() { Show(); }

void HoldButton::OnPointerDown(engine::PointerEventData&) {
    // A completed hold ignores new presses until Rearm, so OnHeld can't be raised twice by
    // pressing again.
    if (_done) return;
    _down = true;
    // Each press counts from zero; short presses don't add up to a full hold.
    _held = 0;
}

void HoldButton::OnPointerUp(engine::PointerEventData&) {
    _down = false;
    // After a completed hold the time is kept, so the ring stays full when the finger lifts.
    if (!_done) _held = 0;
    Show();
}

void HoldButton::KeyHold(bool down) {
    engine::PointerEventData e;
    if (down)
        OnPointerDown(e);
    else
        OnPointerUp(e);
}

// Sliding off the button counts as lifting the finger; sliding back on doesn't resume the hold,
// which needs a new press.
void HoldButton::OnPointerExit(engine::PointerEventData& e) { OnPointerUp(e); }

void HoldButton::Update() {
    if (!_down || _done) return;
    // Unscaled time keeps the hold running at any game time scale. The cap keeps Progress from
    // passing 1 after a long frame.
    _held = std::min(_holdSeconds, _held + engine::Time::UnscaledDeltaTime());
    Show();
    if (_held >= _holdSeconds) {
        // Both flags are set before the event, so a listener that calls Rearm isn't overruled
        // afterwards.
        _done = true;
        _down = false;
        OnHeld.Raise();
    }
}

void HoldButton::Rearm() {
    _done = _down = false;
    _held = 0;
    Show();
}

void HoldButton::Show() {
    // With 8 dots and a 2-second hold, 1 second gives 0.5 * 8 = 4 lit dots. The small addend keeps
    // a product such as 2.99999 from rounding down to one dot too few.
    const size_t lit = static_cast<size_t>(std::floor(Progress() * static_cast<float>(_ring.size()) + 1e-4f));
    for (size_t i = 0; i < _ring.size(); ++i)
        if (engine::Image* dot = _ring[i].Get()) dot->color = i < lit ? engine::Color{1.0f, 0.78f, 0.2f, 1} : engine::Color{1, 1, 1, 0.55f};
}

// --- the window ---------------------------------------------------------------------------------

void FreshStartWnd::Fields(engine::FieldVisitor& v) {
    CloseWindow::Fields(v);
    engine::Field(v, "_close", _close);
    engine::Field(v, "_marksBtn", _marksBtn);
    engine::Field(v, "_carsBtn", _carsBtn);
    engine::Field(v, "_carsLabel", _carsLabel);
}

void FreshStartWnd::Start() {
    if (engine::Button* b = _close.Get()) b->onClick += engine::Handler<&FreshStartWnd::ClickClose>(this);
    if (engine::Button* b = _marksBtn.Get()) b->onClick += engine::Handler<&FreshStartWnd::ClickMarks>(this);
    if (HoldButton* h = _carsBtn.Get()) h->OnHeld += engine::Handler<&FreshStartWnd::OnCarsHeld>(this);
    if (engine::Text* t = _carsLabel.Get()) {
        // Counted once as the window starts; the label isn't refreshed later.
        const size_t cars = GameController::PlayerData().CarSaves()._carsInfo.size();
        t->text = StringExt::Format(LocalizeExtensions::Localize("freshStartCars"), {std::to_string(cars)});
    }
    WindowController::Registrate(this, typeWindow::neverMind);
}

void FreshStartWnd::OnDestroy() {
    if (engine::Button* b = _close.Get()) b->onClick -= engine::Handler<&FreshStartWnd::ClickClose>(this);
    if (engine::Button* b = _marksBtn.Get()) b->onClick -= engine::Handler<&FreshStartWnd::ClickMarks>(this);
    if (HoldButton* h = _carsBtn.Get()) h->OnHeld -= engine::Handler<&FreshStartWnd::OnCarsHeld>(this);
    CloseWindow::OnDestroy();
}

void FreshStartWnd::ClickClose() { engine::Destroy(&GetSceneObject()); }

void FreshStartWnd::ClickMarks() {
    FreshStart::ClearMarks();
    ClickClose();
}

void FreshStartWnd::OnCarsHeld() {
    // The returned key isn't needed here, as ClearMarksAndCars has already logged it.
    FreshStart::ClearMarksAndCars();
    ClickClose();
}
