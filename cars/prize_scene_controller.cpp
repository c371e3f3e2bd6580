/*
 * Drives the gift from its arrival to the garage as a small state machine. Awake saves a new car,
 * starts loading its object and subscribes to the animation's events; StartFrameAnim then moves
 * the state from fly to clicks. ClickPrize takes it through clicks and opening to showCar, after
 * which the animation's own events play the sounds, spin the wheels and start the timed move to
 * the garage. Beside this runs one hint routine, which shares _lastClick and _currState with the
 * taps.
 */
#include "cars/prize_scene_controller.h"

#include "ads/ads_controller.h"
#include "audio/audio_controller.h"
#include "cars/car.h"
#include "cars/car_scene_controller.h"
#include "cars/end_animation_listerner.h"
#include "core/game_controller.h"
#include "core/scene_switcher.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/data/fields.h"

using Kobbly::Ads::AdsController;
using engine::Field;

void PrizeSceneController::Fields(engine::FieldVisitor& v) {
    Field(v, "_main", _main);
    Field(v, "_closeBtn", _closeBtn);
    Field(v, "pices", pices);
    Field(v, "_mainAnimator", _mainAnimator);
    Field(v, "_topImg", _topImg);
    Field(v, "_blockPane", _blockPane);
    Field(v, "_enadFlyAnim", _enadFlyAnim);
    Field(v, "_flyPrize", _flyPrize);
    Field(v, "openClick", openClick);
    Field(v, "_carContent", _carContent);
    Field(v, "_prizeSound", _prizeSound);
    Field(v, "_prizeSoundPlayerWin", _prizeSoundPlayerWin);
    Field(v, "_paper", _paper);
    Field(v, "secShowCar", secShowCar);
    Field(v, "_showCarSound", _showCarSound);
    Field(v, "_waitHandHelp", _waitHandHelp);
    Field(v, "_handHelp", _handHelp);
}

void PrizeSceneController::Awake() {
    if (engine::Image* b = _blockPane.Get()) b->GetSceneObject().SetActive(false);
    if (engine::Image* f = _flyPrize.Get()) f->GetSceneObject().SetActive(true);
    if (engine::Button* b = _main.Get()) b->onClick += engine::Handler<&PrizeSceneController::ClickPrize>(this);
    if (engine::Button* b = _closeBtn.Get()) b->onClick += engine::Handler<&PrizeSceneController::ClickClose>(this);
    for (auto& p : pices)
        if (engine::Animator* a = p.Get()) a->GetSceneObject().SetActive(false);
    if (EndAnimationListerner* l = _enadFlyAnim.Get()) {
        using E = EndAnimationListerner;
        // The names must match the events raised by the animation exactly. Only startFrameAnim
        // leaves the fly state, so until it arrives taps do nothing but put off the hint.
        l->addEvent({"startFrameAnim", E::eventsType::oneShot, engine::Handler<&PrizeSceneController::StartFrameAnim>(this)});
        l->addEvent({"endOpen", E::eventsType::oneShot, engine::Handler<&PrizeSceneController::OnEndOpenAnim>(this)});
        l->addEvent({"OpenPrize", E::eventsType::oneShot, engine::Handler<&PrizeSceneController::OnOpenPrizeAnim>(this)});
    }
    CreateCar();
    // Comes after CreateCar, which has by then put the new car into the saves.
    CarScene::CarSceneController::ShowLastCar();
    AudioController::PlaySound(_prizeSound, 1);
    if (engine::SceneObject* h = _handHelp.Get()) h->SetActive(false);
    StartWaitHelp();
    AdsController::ShowBanner();
}

// Saves the car first and loads its object afterwards, so the save does not depend on the loading.
// Without car data nothing is saved and _newCarObj stays empty, which PlayWheels allows for.
void PrizeSceneController::CreateCar() {
    auto& saves = GameController::PlayerData().CarSaves();
    const auto& carData = GameController::Data().CarData();
    if (!carData) {
        engine::Log::Error("The catalogue has no car data: no prize car");
        return;
    }
    Car::CarsData::CarInfo info = carData->CreateNewCar(saves.CarsInfo());
    saves.AddNew({info});
    // The callback may run after this controller is gone, so it holds a Ref and checks it instead
    // of capturing a bare this.
    engine::Ref<PrizeSceneController> self(this);
    StartRoutine(carData->LoadCars({info}, nullptr, [self](const std::vector<Car::Car*>& cars) {
        PrizeSceneController* me = self.Get();
        if (!me || cars.empty()) return;
        if (engine::RectTransform* content = me->_carContent.Get()) cars[0]->GetTransform().SetParent(content, false);
        me->_newCarObj = cars[0];
    }));
}

void PrizeSceneController::StartFrameAnim(engine::SceneObject*) {
    if (engine::Animator* a = _mainAnimator.Get()) {
        // Speed 0 holds the main animation on its first frame; from here each tap places it by
        // hand until the last piece sets the speed back to 1.
        a->speed = 0;
        a->Play(a->CurrentState(), 0, 0);
    }
    if (engine::Image* t = _topImg.Get()) t->GetSceneObject().SetActive(true);
    _currState = CurrState::clicks;
    // A milestone, not a fault: an error line here would drown real ones.
    engine::Log::Info("StartFrameAnim");
}

void PrizeSceneController::ClickPrize() {
    // The tap's time first: a hint wait started by this tap counts from it, so the hand does
    // not come straight back.
    _lastClick = engine::Time::TimeSinceSceneLoad();
    StartWaitHelp();
    if (_currState == CurrState::clicks) {
        // StartFrameAnim switched the top image on; the first tap takes it away.
        if (_currPrize == 0)
            if (engine::Image* t = _topImg.Get()) t->GetSceneObject().SetActive(false);
        const int count = static_cast<int>(pices.size());
        engine::Animator* main = _mainAnimator.Get();
        // Jumps to the share of the animation that belongs to this tap: with 4 pieces the taps
        // seek to 0, 0.25, 0.5 and 0.75, and the last one then lets it run on from 0.75.
        if (main && count > 0) main->Play(main->CurrentState(), 0, 1.0f / static_cast<float>(count) * static_cast<float>(_currPrize));
        if (_currPrize < count)
            if (engine::Animator* piece = pices[static_cast<size_t>(_currPrize)].Get()) piece->GetSceneObject().SetActive(true);
        _currPrize += 1;
        AudioController::PlaySound(_paper, 1);
        // Also true on the first tap when there are no pieces, so an empty list goes straight on
        // to opening.
        if (_currPrize >= count) {
            if (main) main->speed = 1;
            _currState = CurrState::opening;
        }
    } else if (_currState == CurrState::opening) {
        engine::Animator* main = _mainAnimator.Get();
        // With openClick at 2, the first two taps play tryOpen and the third opens the gift. The
        // count rises by one from 0 and is tested for equality, so openClick must not be negative.
        if (currClick == openClick) {
            _currState = CurrState::showCar;
            if (main) main->SetTrigger("ShowCar");
        } else {
            if (main) main->SetTrigger("tryOpen");
            currClick += 1;
        }
    }
}

void PrizeSceneController::OnOpenPrizeAnim(engine::SceneObject*) { AudioController::PlaySound(_showCarSound, 1); }

void PrizeSceneController::OnEndOpenAnim(engine::SceneObject*) {
    AudioController::PlaySound(_prizeSoundPlayerWin, 1);
    // Has no effect if the car's object has not finished loading by now.
    PlayWheels();
    StartRoutine(ShowGarageAfter(secShowCar));
}

void PrizeSceneController::PlayWheels() {
    if (Car::Car* car = _newCarObj.Get()) car->PlayAnim();
}

engine::Routine PrizeSceneController::ShowGarageAfter(float seconds) {
    co_await engine::Seconds{seconds};
    GoToGarage();
}

void PrizeSceneController::ClickClose() { GoToGarage(); }

// Shared by the close button and the timed ending. Closing early needs no extra saving, since
// Awake has already stored the car.
void PrizeSceneController::GoToGarage() {
    if (engine::Image* b = _blockPane.Get()) b->GetSceneObject().SetActive(true);
    engine::Scenes::Load(SceneNames::CarScene);
}

void PrizeSceneController::StartWaitHelp() {
    // One wait at a time: a tap during a wait only moves _lastClick, and the running routine picks
    // that up by itself.
    if (_waitHelp.IsRunning()) return;
    _waitHelp = StartRoutine(WaitHelp());
}

engine::Routine PrizeSceneController::WaitHelp() {
    if (engine::SceneObject* h = _handHelp.Get()) h->SetActive(false);
    // Sleeps only for what is left, then checks again, as a tap may have come meanwhile. With a
    // wait of 10 and a tap at second 4, it wakes at 10, finds 6 seconds passed and sleeps 4 more,
    // so the hand appears at about 14.
    while (engine::Time::TimeSinceSceneLoad() - _lastClick < _waitHandHelp)
        co_await engine::Seconds{_waitHandHelp - (engine::Time::TimeSinceSceneLoad() - _lastClick)};
    // In the other states a tap does not move the gift on, so the hand stays hidden.
    if (_currState == CurrState::clicks || _currState == CurrState::opening)
        if (engine::SceneObject* h = _handHelp.Get()) h->SetActive(true);
    // Clears the handle so that the next tap can start a new wait, which begins by hiding the
    // hand.
    _waitHelp.Reset();
}
