/*
 * Plays the goodbye as two routines beside a chain of buttons. Awake hides the choice, hooks the
 * buttons and silences the music; Start runs Sunset and, if the garage has a car, loads one and
 * runs DriveIn when it is built. The way out goes from ClickGrownUp through the gate to OnGate,
 * which shows the choice, and then to ClickMore or ClickEnd. OnDestroy undoes what Awake did to
 * buttons and sound. Parts are fetched and tested at each use, so a missing one skips its own
 * step.
 */
#include "cars/goodbye_wnd.h"

#include <algorithm>
#include <cmath>

#include "audio/audio_controller.h"
#include "cars/car.h"
#include "core/game_controller.h"
#include "core/play_time.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/fields.h"
#include "windows/calcualte_wnd.h"

using engine::Field;

namespace {

// Slow at both ends, as a sun or a tired car moves.
float Ease(float t) {
    // The clamp lets callers pass times beyond the end. A quarter of the way in gives 0.0625 *
    // 2.5, about 0.16; the middle gives exactly 0.5.
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A sleeping car is a car in the dusk.
constexpr engine::Color kAsleep{0.62f, 0.62f, 0.84f, 1};

}  // namespace

// _car, _gate and _musicVolume are left out: they are filled in while the window runs.
void GoodbyeWnd::Fields(engine::FieldVisitor& v) {
    Field(v, "_sun", _sun);
    Field(v, "_stars", _stars);
    Field(v, "_dusk", _dusk);
    Field(v, "_carBay", _carBay);
    Field(v, "_sleep", _sleep);
    Field(v, "_grownUpBtn", _grownUpBtn);
    Field(v, "_choice", _choice);
    Field(v, "_moreBtn", _moreBtn);
    Field(v, "_endBtn", _endBtn);
    Field(v, "_choiceClose", _choiceClose);
    Field(v, "_calculatePref", _calculatePref);
    Field(v, "_lullaby", _lullaby);
    Field(v, "_sunFrom", _sunFrom);
    Field(v, "_sunTo", _sunTo);
    Field(v, "_sunSeconds", _sunSeconds);
    Field(v, "_duskAlpha", _duskAlpha);
    Field(v, "_carFrom", _carFrom);
    Field(v, "_carSeconds", _carSeconds);
}

void GoodbyeWnd::Awake() {
    // Registered as a window: no ad of any kind starts while it stands.
    WindowController::Registrate(this, typeWindow::neverMind);
    // Hidden until OnGate turns it on; "more" and "end" belong to this choice.
    if (engine::SceneObject* c = _choice.Get()) c->SetActive(false);
    if (engine::SceneObject* s = _sleep.Get()) s->SetActive(false);
    if (engine::Button* b = _grownUpBtn.Get()) b->onClick += engine::Handler<&GoodbyeWnd::ClickGrownUp>(this);
    if (engine::Button* b = _moreBtn.Get()) b->onClick += engine::Handler<&GoodbyeWnd::ClickMore>(this);
    if (engine::Button* b = _endBtn.Get()) b->onClick += engine::Handler<&GoodbyeWnd::ClickEnd>(this);
    if (engine::Button* b = _choiceClose.Get()) b->onClick += engine::Handler<&GoodbyeWnd::ClickChoiceClose>(this);
    // The scene's music rests under the lullaby and comes back as it was.
    if (engine::AudioSource* music = AudioController::_music.Get()) {
        // Read before the volume is set to 0, since OnDestroy puts this value back.
        _musicVolume = music->Volume();
        music->SetVolume(0);
    }
    if (_lullaby) AudioController::PlayAmbient(_lullaby, 0.9f);
}

void GoodbyeWnd::Start() {
    StartRoutine(Sunset());
    // The newest car of the garage goes to sleep; an empty garage has the sunset alone.
    auto& cars = GameController::PlayerData().CarSaves().CarsInfo();
    // AddNew appends to the collection, so the newest car is the last record.
    const auto& carData = GameController::Data().CarData();
    if (cars.empty() || !carData) return;
    // The callback runs frames later, when the window may be gone, so it holds a Ref and not a
    // bare pointer.
    engine::Ref<GoodbyeWnd> self(this);
    StartRoutine(carData->LoadCars({cars.back()}, nullptr, [self](const std::vector<Car::Car*>& made) {
        GoodbyeWnd* me = self.Get();
        // The list is empty when the record could not be drawn; the sunset then goes on without a
        // car.
        if (!me || made.empty()) return;
        // The car arrives without a parent. It goes into the bay before DriveIn starts, because
        // DriveIn counts positions from the bay's origin.
        if (engine::RectTransform* bay = me->_carBay.Get()) made[0]->GetTransform().SetParent(bay, false);
        me->_car = made[0];
        me->StartRoutine(me->DriveIn());
    }));
}

engine::Routine GoodbyeWnd::Sunset() {
    float t = 0;
    while (t < _sunSeconds) {
        // Unscaled: a paused game still sees its evening.
        t += engine::Time::UnscaledDeltaTime();
        // At 7 of 14 seconds k is 0.5: with the default heights the sun stands at 460, the dusk
        // has half its alpha and the stars are still at 0. The last step passes the end and is
        // clamped to 1, so the sun stops exactly at _sunTo.
        const float k = Ease(t / std::max(0.1f, _sunSeconds));
        if (engine::RectTransform* sun = _sun.Get()) {
            engine::Vector2 p = sun->AnchoredPosition();
            sun->SetAnchoredPosition({p.x, _sunFrom + (_sunTo - _sunFrom) * k});
        }
        if (engine::Image* d = _dusk.Get()) d->color.a = _duskAlpha * k;
        // The stars come out once the sun is half down.
        if (engine::Image* s = _stars.Get()) s->color.a = std::clamp(k * 2 - 1, 0.0f, 1.0f);
        co_await engine::NextFrame{};
    }
}

engine::Routine GoodbyeWnd::DriveIn() {
    Car::Car* car = _car.Get();
    if (!car) co_return;
    car->PlayAnim();
    float t = 0;
    while (t < _carSeconds) {
        t += engine::Time::UnscaledDeltaTime();
        // Home slowly: quick at first, easing into the bay.
        const float k = 1 - std::pow(1 - std::clamp(t / std::max(0.1f, _carSeconds), 0.0f, 1.0f), 2.0f);
        // Looked up again after each wait, since the car may have been destroyed meanwhile.
        // Halfway through the time k is 0.75, which leaves it 425 of the default 1700 units to the
        // left.
        if (Car::Car* c = _car.Get()) c->GetTransform().SetLocalPosition({-_carFrom * (1 - k), 0, 0});
        co_await engine::NextFrame{};
    }
    car = _car.Get();
    if (!car) co_return;
    car->StopAnim();
    // Tints every image under the car, so body parts and wheels darken together.
    for (engine::Image* img : car->GetSceneObject().GetComponentsInChildren<engine::Image>()) img->color = kAsleep;
    if (engine::SceneObject* s = _sleep.Get()) s->SetActive(true);
    // Asleep: the car breathes, slowly.
    for (float b = 0;; b += engine::Time::UnscaledDeltaTime()) {
        if (Car::Car* c = _car.Get()) {
            // The height swings between 0.985 and 1.015 about every 3.9 seconds. Starting b at 0
            // starts the scale at 1, so there is no jump. The loop has no end of its own.
            const float s = 1 + 0.015f * std::sin(b * 1.6f);
            c->GetTransform().SetLocalScale({1, s, 1});
        }
        co_await engine::NextFrame{};
    }
}

// The choice's active flag is the whole state here: OnGate sets it and ClickChoiceClose clears it.
engine::Button* GoodbyeWnd::CloseButton() const {
    engine::SceneObject* c = _choice.Get();
    return c && c->ActiveSelf() ? _choiceClose.Get() : nullptr;
}

Car::Car* GoodbyeWnd::SleepingCar() const { return _car.Get(); }
Calculator::CalcualteWnd* GoodbyeWnd::Gate() const { return _gate.Get(); }

void GoodbyeWnd::ClickGrownUp() {
    // One gate at a time: further presses do nothing while _gate still points to one.
    if (_gate) return;
    auto* gate = engine::Instantiate<Calculator::CalcualteWnd>(_calculatePref, &GetTransform());
    if (!gate) {
        engine::Log::Error("The goodbye has no parental gate to open");
        return;
    }
    // Kept so that OnDestroy can unhook OnGate if the window goes first.
    _gate = gate;
    gate->OnFinish += engine::Handler<&GoodbyeWnd::OnGate>(this);
}

void GoodbyeWnd::OnGate(bool) {
    if (engine::SceneObject* c = _choice.Get()) c->SetActive(true);
}

void GoodbyeWnd::ClickChoiceClose() {
    if (engine::SceneObject* c = _choice.Get()) c->SetActive(false);
}

void GoodbyeWnd::ClickMore() {
    PlayTime::Grant();
    // Closing runs the window policy as after any window: the banner and an interstitial are
    // asked for again.
    engine::Destroy(&GetSceneObject());
}

void GoodbyeWnd::ClickEnd() { PlayTime::EndGame(); }

// Mirrors Awake: the lullaby stops, the music gets its saved volume back and every handler is
// removed with the same method and object it was added with. The base class comes last, after this
// window's own ties are undone.
void GoodbyeWnd::OnDestroy() {
    if (_lullaby) AudioController::StopAmbient(_lullaby);
    if (engine::AudioSource* music = AudioController::_music.Get()) music->SetVolume(_musicVolume);
    if (engine::Button* b = _grownUpBtn.Get()) b->onClick -= engine::Handler<&GoodbyeWnd::ClickGrownUp>(this);
    if (engine::Button* b = _moreBtn.Get()) b->onClick -= engine::Handler<&GoodbyeWnd::ClickMore>(this);
    if (engine::Button* b = _endBtn.Get()) b->onClick -= engine::Handler<&GoodbyeWnd::ClickEnd>(this);
    if (engine::Button* b = _choiceClose.Get()) b->onClick -= engine::Handler<&GoodbyeWnd::ClickChoiceClose>(this);
    if (auto* gate = _gate.Get()) gate->OnFinish -= engine::Handler<&GoodbyeWnd::OnGate>(this);
    CloseWindow::OnDestroy();
}
