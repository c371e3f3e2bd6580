/*
 * Glides a clicked garage car to a close-up over a darkening tint and back to its slot, and keeps
 * an endless backdrop strip covering the view. A car click leads through PlayAnim to ShowAnim, a
 * tint click through ClickTint to HideAnim, and both routines move the car with MoveCar. _currCar
 * is set from the opening until the return is finished and blocks a second car; _gliding blocks
 * closing in mid-flight. The backdrop is measured once in Start, then shifted by the scroll's move
 * events and wrapped at its borders.
 */
#include "cars/move_car_anim.h"

#include <algorithm>
#include <cmath>

#include "audio/audio_controller.h"
#include "cars/car.h"
#include "cars/car_btn.h"
#include "cars/play_other_game_btn.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/fields.h"
#include "engine/ui/canvas.h"
#include "menus/unlimited_scroll.h"

using engine::Field;

namespace CarScene {

void MoveCarAnim::Fields(engine::FieldVisitor& v) {
    Field(v, "_tint", _tint);
    Field(v, "_tintBtn", _tintBtn);
    Field(v, "sec", sec);
    Field(v, "alphaTint", alphaTint);
    Field(v, "_carPosition", _carPosition);
    Field(v, "_beep", _beep);
    Field(v, "_showBtn", _showBtn);
}

// The tint starts inactive and fully transparent, matching the alpha 0 from which ShowAnim fades
// it in.
void MoveCarAnim::Awake() {
    if (engine::Image* t = _tint.Get()) {
        t->GetSceneObject().SetActive(false);
        t->color.a = 0;
    }
    CarBtn::OnClick += engine::Handler<&MoveCarAnim::PlayAnim>(this);
    if (engine::Button* b = _tintBtn.Get()) b->onClick += engine::Handler<&MoveCarAnim::ClickTint>(this);
}

// CarBtn::OnClick is static and outlives this component, so a handler left in it would point to a
// destroyed object.
void MoveCarAnim::OnDestroy() { CarBtn::OnClick -= engine::Handler<&MoveCarAnim::PlayAnim>(this); }

void MoveCarAnim::PlayAnim(CarBtn* showCar) {
    // _currCar stays set during the close-up and the way back, so clicks on other cars are dropped
    // until HideAnim clears it.
    if (!showCar || _currCar.Get()) return;
    StartRoutine(ShowAnim(showCar));
}

// Takes a Ref so that a button destroyed before the routine starts is noticed instead of used.
engine::Routine MoveCarAnim::ShowAnim(engine::Ref<CarBtn> showCarRef) {
    CarBtn* showCar = showCarRef.Get();
    if (!showCar) co_return;
    showCar->OverrideView(true);
    _currCar = showCar;
    engine::RectTransform* r = showCar->Rect() ? showCar->Rect() : showCar->GetSceneObject().GetRectTransform();
    // HideAnim returns the car to this scale and position. Only x is kept, since MoveCar sets one
    // value on all three axes.
    _startScale = showCar->GetTransform().LocalScale().x;
    _startPos = showCar->GetTransform().Position();
    engine::Vector3 target = _carPosition ? _carPosition->Position() : engine::Vector3{};
    engine::Vector2 pivot = r ? r->Pivot() : engine::Vector2{0.5f, 0.5f};
    engine::Vector2 size = r ? r->Size() : engine::Vector2{};
    // The world size of the rectangle at full scale: the canvas's own scale times its units.
    float unit = 0.01f;
    if (engine::Canvas* c = engine::FindCanvas(showCar->GetTransform()))
        if (engine::Canvas* root = c->RootCanvas()) unit = root->GetTransform().LossyScale().x;
    // Puts the rectangle's centre, not its pivot, on the target. With pivot x 0, width 400 and
    // unit 0.01 the position is target.x - 2, and the centre lies 2 to its right. A centred pivot
    // gives no shift.
    _stopPos = {target.x - (0.5f - pivot.x) * size.x * unit, target.y - (0.5f - pivot.y) * size.y * unit};
    if (engine::Image* t = _tint.Get()) t->GetSceneObject().SetActive(true);
    if (engine::Button* b = _tintBtn.Get()) b->SetInteractable(false);
    _gliding = true;
    // The car keeps its own z, so the glide changes only its place on the screen plane.
    co_await MoveCar(_startPos, {_stopPos.x, _stopPos.y, _startPos.z}, 0, alphaTint, _startScale, 1, sec);
    _gliding = false;
    PlayWheels();
    AudioController::PlaySound(_beep, 1);
    if (PlayOtherGameBtn* b = _showBtn.Get()) {
        b->GetSceneObject().SetActive(true);
        // The car may have been destroyed during the glide, so it is fetched again through the
        // Ref.
        if (CarBtn* cur = _currCar.Get())
            if (Car::Car* car = cur->GetCar()) b->SetSelectedCarInfo(car->CarInfo());
    }
    if (engine::Button* b = _tintBtn.Get()) b->SetInteractable(true);
}

void MoveCarAnim::ClickTint() {
    // Ignored while the car is still moving; otherwise two MoveCar runs would set the same
    // transform.
    if (!_currCar.Get() || _gliding) return;
    StartRoutine(HideAnim());
    if (PlayOtherGameBtn* b = _showBtn.Get()) b->GetSceneObject().SetActive(false);
}

engine::Routine MoveCarAnim::HideAnim() {
    if (engine::Button* b = _tintBtn.Get()) b->SetInteractable(false);
    // Must come before _currCar is cleared, since the car is found through it.
    StopWheel();
    _gliding = true;
    CarBtn* car = _currCar.Get();
    // Starts from where the car stands now rather than from _stopPos, so a car moved during the
    // close-up does not jump.
    engine::Vector3 from = car ? car->GetTransform().Position() : _startPos;
    co_await MoveCar(from, _startPos, alphaTint, 0, 1, _startScale, sec);
    _gliding = false;
    if (engine::Image* t = _tint.Get()) t->GetSceneObject().SetActive(false);
    // The view is handed back before the reference is dropped; clearing _currCar then lets
    // PlayAnim accept the next car.
    if (CarBtn* c = _currCar.Get()) c->OverrideView(false);
    _currCar = nullptr;
    if (engine::Button* b = _tintBtn.Get()) b->SetInteractable(true);
}

// Blends position, scale and tint alpha linearly, one step per frame. At t 0.1 of 0.4 seconds f is
// 0.25, so a scale from 0.4 to 1 is at 0.55. If the car disappears, the tint still fades to its
// end.
engine::Routine MoveCarAnim::MoveCar(engine::Vector3 fromPos, engine::Vector3 toPos, float alphaFrom, float alphaTo,
                                     float fromScale, float toScale, float seconds) {
    float t = 0;
    while (t <= seconds) {
        // With zero seconds f is 1 at once, which avoids the division and leaves a single step.
        float f = std::clamp(seconds > 0 ? t / seconds : 1.0f, 0.0f, 1.0f);
        if (CarBtn* car = _currCar.Get()) {
            float s = fromScale + f * (toScale - fromScale);
            car->GetTransform().SetLocalScale({s, s, s});
            car->GetTransform().SetPosition(fromPos + (toPos - fromPos) * f);
        }
        if (engine::Image* tint = _tint.Get()) tint->color.a = alphaFrom + f * (alphaTo - alphaFrom);
        t += engine::Time::DeltaTime();
        co_await engine::NextFrame{};
    }
    // The frames rarely land on the end exactly: finish there, or a car sent back stands a
    // little off its slot.
    if (CarBtn* car = _currCar.Get()) {
        car->GetTransform().SetLocalScale({toScale, toScale, toScale});
        car->GetTransform().SetPosition(toPos);
    }
    if (engine::Image* tint = _tint.Get()) tint->color.a = alphaTo;
}

void MoveCarAnim::PlayWheels() {
    if (CarBtn* c = _currCar.Get())
        if (Car::Car* car = c->GetCar()) car->PlayAnim();
}

void MoveCarAnim::StopWheel() {
    if (CarBtn* c = _currCar.Get())
        if (Car::Car* car = c->GetCar()) car->StopAnim();
}

}  // namespace CarScene

// --- the endless backdrop --------------------------------------------------------------------

void MoveUnlimBg::Fields(engine::FieldVisitor& v) {
    Field(v, "_unlimScroll", _unlimScroll);
    Field(v, "_bg", _bg);
}

// The borders suit a strip whose x is its left edge. Zone 1000 and tile 300 give a width of 300 *
// (4 + 1) = 1500, a left border of -500 and a right one of -1000. Anywhere between them the strip
// covers the view from -500 to 500. The tile must not be zero.
void MoveUnlimBg::Measure(float zone, float tile) {
    widthZone = zone;
    widthImage = tile;
    width = widthImage * (std::ceil(widthZone / widthImage) + 1);
    leftBorder = -widthZone / 2;
    rightBorder = -(width + leftBorder);
}

void MoveUnlimBg::Start() {
    engine::Image* bg = _bg.Get();
    if (!bg || !bg->sprite) return;
    engine::RectTransform* r = bg->Rect();
    float zone = 0;
    if (engine::Canvas* c = engine::FindCanvas(bg->GetTransform()))
        if (engine::Canvas* root = c->RootCanvas())
            if (engine::RectTransform* rr = root->GetSceneObject().GetRectTransform()) zone = rr->Size().x;
    float tile = bg->sprite->GetRect().width;
    // Without a canvas or a picture width there is nothing to measure, and Measure would divide by
    // zero. The strip then stays as authored and does not follow the scroll.
    if (zone <= 0 || tile <= 0) return;
    Measure(zone, tile);
    r->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, width);
    // The authored place suits one shape of screen: on another, start inside the borders, so
    // the strip covers the view before the first move.
    engine::Vector3 p = r->LocalPosition();
    // Half a tile inside the left border always fits, because the strip is at least one tile wider
    // than the zone: in the example for Measure, -650.
    if (p.x > leftBorder || p.x < rightBorder) r->SetLocalPosition({leftBorder - widthImage / 2, p.y, p.z});
    // Subscribed last, so OnMove cannot run before the borders are set.
    if (UnlimitedScroll* u = _unlimScroll.Get()) u->OnMove += engine::Handler<&MoveUnlimBg::OnMove>(this);
}

void MoveUnlimBg::OnDestroy() {
    if (UnlimitedScroll* u = _unlimScroll.Get()) u->OnMove -= engine::Handler<&MoveUnlimBg::OnMove>(this);
}

void MoveUnlimBg::OnMove(engine::Vector3 delta) {
    engine::Image* bg = _bg.Get();
    if (!bg) return;
    engine::Transform& t = bg->GetTransform();
    engine::Vector3 p = t.LocalPosition() + delta;
    // Past a border the strip is set one tile inside it: with the numbers given for Measure, -490
    // becomes -800 and -1010 becomes -700, both within the borders.
    if (p.x > leftBorder)
        p.x = leftBorder - widthImage;
    else if (p.x < rightBorder)
        p.x = rightBorder + widthImage;
    t.SetLocalPosition(p);
}
