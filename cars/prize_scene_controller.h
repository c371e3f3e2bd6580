#pragma once
// The prize scene: a gift flies in, the child tears its wrapping off piece by piece, knocks
// until it opens, and the new car rolls out; then the garage opens on its last page. The car
// is saved as the scene starts, so leaving early never loses it.

#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/rect_transform.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class EndAnimationListerner;
namespace Car {
class Car;
}

class PrizeSceneController : public engine::Component {
public:
    enum class CurrState { fly = 0, clicks = 1, opening = 2, showCar = 3 };

    engine::Ref<engine::Button> _main;
    engine::Ref<engine::Button> _closeBtn;
    std::vector<engine::Ref<engine::Animator>> pices;
    engine::Ref<engine::Animator> _mainAnimator;
    engine::Ref<engine::Image> _topImg;
    engine::Ref<engine::Image> _blockPane;
    engine::Ref<EndAnimationListerner> _enadFlyAnim;
    engine::Ref<engine::Image> _flyPrize;
    int openClick = 2;
    engine::Ref<engine::RectTransform> _carContent;
    std::shared_ptr<engine::AudioClip> _prizeSound;
    std::shared_ptr<engine::AudioClip> _prizeSoundPlayerWin;
    std::shared_ptr<engine::AudioClip> _paper;
    std::shared_ptr<engine::AudioClip> _showCarSound;
    float secShowCar = 4;
    float _waitHandHelp = 10;
    engine::Ref<engine::SceneObject> _handHelp;

    int _currPrize = 0;
    int currClick = 0;
    CurrState _currState = CurrState::fly;
    engine::Ref<Car::Car> _newCarObj;
    float _lastClick = 0;
    engine::RoutineHandle _waitHelp;

    const char* TypeName() const override { return "PrizeSceneController"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    void ClickPrize();
    void ClickClose();
    void StartFrameAnim(engine::SceneObject* listener);
    void OnOpenPrizeAnim(engine::SceneObject* listener);
    void OnEndOpenAnim(engine::SceneObject* listener);
    void PlayWheels();
    void StartWaitHelp();
    CurrState State() const { return _currState; }

private:
    void CreateCar();
    void GoToGarage();
    engine::Routine WaitHelp();
    engine::Routine ShowGarageAfter(float seconds);
};
