/*
 * Wraps a garage car in a tappable button and turns its taps into two static events. Ini adopts
 * the car and takes over its place and size, OverrideView adds or removes a sorting canvas, and
 * Click raises the events unless the pages are moving. Awake and OnDestroy attach and detach the
 * button handler as a pair.
 */
#include "cars/car_btn.h"

#include "cars/car.h"
#include "cars/car_scene_controller.h"
#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "engine/ui/graphic.h"

namespace CarScene {

void CarBtn::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_rect", _rect);
    engine::Field(v, "_button", _button);
}

void CarBtn::Awake() {
    if (engine::Button* b = _button.Get()) b->onClick += engine::Handler<&CarBtn::Click>(this);
}

void CarBtn::OnDestroy() {
    if (engine::Button* b = _button.Get()) b->onClick -= engine::Handler<&CarBtn::Click>(this);
}

// A null car leaves the button as it was. The car's images stop taking raycasts, so taps reach the
// button beneath them.
void CarBtn::Ini(Car::Car* carObj, int carNumber) {
    if (!carObj) return;
    for (engine::Image* img : carObj->GetSceneObject().GetComponentsInChildren<engine::Image>(true))
        img->raycastTarget = false;
    engine::RectTransform* carRect = carObj->GetSceneObject().GetRectTransform();
    engine::RectTransform* rect = _rect.Get();
    if (carRect && rect) {
        // Size and pivot are copied before the car's own pivot is centred; the other order would
        // give the button the centred pivot.
        rect->SetSizeDelta(carRect->Size());
        rect->SetPivot(carRect->Pivot());
        carRect->SetPivot({0.5f, 0.5f});
        rect->SetAnchoredPosition(carRect->AnchoredPosition());
    }
    _car = carObj;
    carObj->GetTransform().SetParent(&GetTransform(), false);
    _carNumber = carNumber;
}

void CarBtn::OverrideView(bool val) {
    engine::Canvas* c = _overrideCanvas.Get();
    if (val && !c) {
        c = GetSceneObject().AddComponent<engine::Canvas>();
        c->overrideSorting = true;
        c->sortingOrder = 1;
        _overrideCanvas = c;
    } else if (!val && c) {
        engine::DestroyNow(c);
        _overrideCanvas = nullptr;
    }
}

// The flag is kept even without a button, so Interactable still answers.
void CarBtn::SetInteractable(bool val) {
    _interactable = val;
    if (engine::Button* b = _button.Get()) b->SetInteractable(val);
}

void CarBtn::Click() {
    if (PageController* p = _pages.Get(); p && p->StateMove() == PageController::State::move) return;
    MoveToPage.Raise(_carNumber);
    OnClick.Raise(this);
}

}  // namespace CarScene
