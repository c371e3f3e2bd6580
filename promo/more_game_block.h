#pragma once
// The more-games block of a menu: the cached tile pictures over the authored ones; a tap
// opens the more-games window (which keeps the store pages behind the gate).

#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/data/template.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class MoreGameBlock : public engine::Component {
public:
    engine::Ref<engine::Button> _button;
    std::shared_ptr<engine::Template> _moreGamePref;
    std::vector<engine::Ref<engine::Image>> images;  // one per queue slot, in slot order

    const char* TypeName() const override { return "MoreGameBlock"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    void OnAddNewImg();
    void LoadImages();
    void FillSlots(bool fillFirstOnly);
    void Click();
};
