#pragma once
// A scene's sun in the evening of the day's play: in the last minutes before the play time is
// up it sinks by `_drop` (in its parent's units: world units for a sprite, canvas units for an
// interface image) and reddens, the warning a child can see. It moves relative to wherever the
// scene's layout puts it, so a window of another shape keeps it in its place until then.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Animation {

class SunsetSun : public engine::Component {
public:
    float _drop = 1.5f;

    const char* TypeName() const override { return "SunsetSun"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void LateUpdate() override;

private:
    void Apply(float evening);
    float _applied = 0;  // the drop now added to the layout's position
    engine::Vector3 _written;  // where this component last put the sun
    engine::Color _color;
    bool _started = false;
};

}  // namespace Animation
