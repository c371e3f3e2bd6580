#pragma once
// Keeps a user-interface rectangle (a window's panel) whole inside its parent on any screen
// shape: when the parent is too narrow or too low for it and `margin` on every side, the
// rectangle is scaled down uniformly about its pivot; it never grows past its authored scale.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class FitInParent final : public Component {
public:
    float margin = 60;  // canvas units kept free on every side (room for a corner button)

    const char* TypeName() const override { return "FitInParent"; }
    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void LateUpdate() override;
    // The factor (at most 1) that fits `size` with `margin` on every side into `room`.
    static float FitFactor(Vector2 size, Vector2 room, float margin);

private:
    Vector3 _authoredScale{1, 1, 1};
};

}  // namespace engine
