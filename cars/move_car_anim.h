#pragma once
// The car close-up: a tapped car glides forward over a tint and grows to full size, its wheels
// spin and the sibling-game button comes up; a tap on the tint sends it back.

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class UnlimitedScroll;

namespace CarScene {

class CarBtn;
class PlayOtherGameBtn;

class MoveCarAnim : public engine::Component {
public:
    engine::Ref<engine::Image> _tint;
    engine::Ref<engine::Button> _tintBtn;
    float sec = 0.5f;
    float alphaTint = 0.6f;
    engine::Ref<engine::Transform> _carPosition;
    std::shared_ptr<engine::AudioClip> _beep;
    engine::Ref<PlayOtherGameBtn> _showBtn;
    engine::Vector3 _startPos{};
    engine::Vector2 _stopPos{};
    engine::Ref<CarBtn> _currCar;
    float _startScale = 0.5f;

    const char* TypeName() const override { return "MoveCarAnim"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    void PlayAnim(CarBtn* showCar);
    void ClickTint();
    void PlayWheels();
    void StopWheel();
    engine::Routine MoveCar(engine::Vector3 fromPos, engine::Vector3 toPos, float alphaFrom, float alphaTo,
                            float fromScale, float toScale, float seconds);
    // True while a car is forward or on its way (for the scripted child).
    CarBtn* CurrentCar() const { return _currCar.Get(); }
    bool Gliding() const { return _gliding; }

private:
    engine::Routine ShowAnim(engine::Ref<CarBtn> showCar);
    engine::Routine HideAnim();
    bool _gliding = false;
};

}  // namespace CarScene

// A background strip that follows an endless carousel and wraps by whole tiles.
class MoveUnlimBg : public engine::Component {
public:
    engine::Ref<UnlimitedScroll> _unlimScroll;
    engine::Ref<engine::Image> _bg;
    float widthZone = 0;
    float widthImage = 0;
    float width = 0;
    float leftBorder = 0;
    float rightBorder = 0;

    const char* TypeName() const override { return "MoveUnlimBg"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnDestroy() override;
    void OnMove(engine::Vector3 delta);
    // The strip's measures for a zone and a tile width (exposed for tests).
    void Measure(float zone, float tile);
};
