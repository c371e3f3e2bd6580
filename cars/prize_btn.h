#pragma once
// Buttons that open the garage: the prize progress button of the game scene (one coloured
// box per item finished since the last prize car) and the cup button.

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class PrizeBtn : public engine::Component {
public:
    bool _canOpenPrize = false;
    std::shared_ptr<engine::Sprite> _colorBox;
    std::vector<engine::Ref<engine::Image>> _boxs;
    engine::Ref<engine::Button> _clickZone;

    const char* TypeName() const override { return "PrizeBtn"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OpenCarStore();
};

class CupBtn : public engine::Component {
public:
    engine::Ref<engine::Button> _btn;
    const char* TypeName() const override { return "CupBtn"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnClick();
};
