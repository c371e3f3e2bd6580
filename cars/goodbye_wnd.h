#pragma once
// The goodbye at the end of the day's play: a full-screen window over whatever scene is up.
// The sun sets behind the meadow, the stars come out, a car of the child's garage drives into
// its bay and goes to sleep, and a lullaby plays. There is nothing for a child to press: the
// back key does nothing here, and the only way on is the grown-up button, through the
// parental gate, to "15 more minutes" or "end the game".

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/object.h"
#include "engine/data/template.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "windows/window_controller.h"

namespace Calculator {
class CalcualteWnd;
}
namespace Car {
class Car;
}

class GoodbyeWnd : public CloseWindow {
public:
    engine::Ref<engine::RectTransform> _sun;
    engine::Ref<engine::Image> _stars;
    engine::Ref<engine::Image> _dusk;
    // Where the car sleeps; it drives in from `_carFrom` canvas units to the left of it.
    engine::Ref<engine::RectTransform> _carBay;
    engine::Ref<engine::SceneObject> _sleep;
    engine::Ref<engine::Button> _grownUpBtn;
    engine::Ref<engine::SceneObject> _choice;
    engine::Ref<engine::Button> _moreBtn;
    engine::Ref<engine::Button> _endBtn;
    engine::Ref<engine::Button> _choiceClose;
    std::shared_ptr<engine::Template> _calculatePref;
    std::shared_ptr<engine::AudioClip> _lullaby;
    float _sunFrom = 800;  // the sun's height over the window's bottom edge, at first
    float _sunTo = 120;    // and at the end, behind the meadow
    float _sunSeconds = 14;
    float _duskAlpha = 0.32f;
    float _carFrom = 1700;
    float _carSeconds = 5;

    const char* TypeName() const override { return "GoodbyeWnd"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // Only the grown-ups' choice closes with the back key; the goodbye itself never does.
    engine::Button* CloseButton() const override;

    void ClickGrownUp();
    void ClickMore();
    void ClickEnd();
    void ClickChoiceClose();
    // The gate's right answer.
    void OnGate(bool ok);
    Car::Car* SleepingCar() const;
    Calculator::CalcualteWnd* Gate() const;

private:
    engine::Routine Sunset();
    engine::Routine DriveIn();
    engine::Ref<Car::Car> _car;
    engine::Ref<Calculator::CalcualteWnd> _gate;
    float _musicVolume = 1;
};
