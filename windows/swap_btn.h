#pragma once
// Two-state image buttons: a tap flips a stored setting and the button shows the new state
// with its own pair of sprites (up and pressed) per state.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class SwapBtn : public engine::Component {
public:
    std::shared_ptr<engine::Sprite> _onUp;
    std::shared_ptr<engine::Sprite> _onPress;
    std::shared_ptr<engine::Sprite> _offUp;
    std::shared_ptr<engine::Sprite> _offPress;
    // Taken from the button's own object when it is created.
    engine::Ref<engine::Button> _btn;
    engine::Ref<engine::Image> _image;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    virtual bool IsOn() const = 0;
    virtual void SetIsOn(bool value) = 0;

    void View(bool onSound);
    void Click();
};

// The sound switch: everything muted or not, persisted under "soundState".
class SounBtn final : public SwapBtn {
public:
    const char* TypeName() const override { return "SounBtn"; }
    bool IsOn() const override;
    void SetIsOn(bool value) override;
};

// The tilt-control switch of the carousel, persisted under "Axselerometr".
class AccelerationBtn final : public SwapBtn {
public:
    const char* TypeName() const override { return "AccelerationBtn"; }
    bool IsOn() const override;
    void SetIsOn(bool value) override;
};

// The parents' choice to keep the gift progress when the game closes ("keepPrizeProgress").
class KeepPrizeProgressBtn final : public SwapBtn {
public:
    const char* TypeName() const override { return "KeepPrizeProgressBtn"; }
    bool IsOn() const override;
    void SetIsOn(bool value) override;
};
