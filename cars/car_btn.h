#pragma once
// One car of the garage as a button; it owns the car object shown in it.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/rect_transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"

namespace Car {
class Car;
}

namespace CarScene {

class PageController;

class CarBtn : public engine::Component {
public:
    engine::Ref<engine::RectTransform> _rect;
    engine::Ref<engine::Button> _button;
    engine::Ref<engine::Canvas> _overrideCanvas;
    int _carNumber = 0;
    bool _interactable = true;
    engine::Ref<Car::Car> _car;
    // The garage's pages: while an arrow turns them, a tap on the car is let go.
    engine::Ref<PageController> _pages;

    // Any car button tapped: first MoveToPage with its number, then OnClick with the button.
    static inline engine::Event<CarBtn*> OnClick;
    static inline engine::Event<int> MoveToPage;

    const char* TypeName() const override { return "CarBtn"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    void Ini(Car::Car* carObj, int carNumber);
    // Lifts the button above its neighbours while its car is in close-up.
    void OverrideView(bool val);
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool val);
    Car::Car* GetCar() const { return _car.Get(); }
    engine::RectTransform* Rect() const { return _rect.Get(); }
    int CarNumber() const { return _carNumber; }
    // A tap: raises MoveToPage, then OnClick; nothing while an arrow turns the page, since
    // the jump to the car's page would fight the turn.
    void Click();
};

}  // namespace CarScene
