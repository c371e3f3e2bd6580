#pragma once
// An object that blinks: hidden for one time, shown for another, for ever.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"

class ShowHideAnim : public engine::Component {
public:
    engine::Ref<engine::SceneObject> _obj;
    float _showSec = 0;
    float _hideSec = 0;

    const char* TypeName() const override { return "ShowHideAnim"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

private:
    engine::Routine Blink();
};
