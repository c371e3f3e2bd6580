#pragma once
// A loading bar that fills upwards by growing the height of a mask.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/rect_transform.h"

class ProgressPane : public engine::Component {
public:
    engine::Ref<engine::RectTransform> _mask;
    float _height = 0;
    engine::RoutineHandle _delayClose;

    const char* TypeName() const override { return "ProgressPane"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    void Percent(float percent);
    void Show(bool val);
    void Show(bool val, float delaySec);

private:
    engine::Routine DelayedShow(bool val, float delaySec);
    void SetShown(bool val);
};
