#pragma once
// Keeps a decoration (a world sprite) or an interface element at the same place relative to a
// point of the screen at every window shape: a corner, the middle of an edge, or the centre.
// The offset from that point is measured in units of the screen's shorter side, so a sun a
// fifth of the height below the top of a wide window stands a fifth of the width below the
// top of a tall one; a world decoration also takes its size from the shorter side. Whatever
// the shape, the object lies wholly on the screen: shrunk if it is larger than the screen,
// then moved in from the edges it would cross.
//
// With `tileAcross`, a tiled world sprite (a row of hills, flowers, grass) is drawn across the
// whole width of the screen, standing on its anchor.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class ScreenAnchor final : public Component {
public:
    Vector2 anchor{0.5f, 0.5f};  // the screen's point: (0, 0) bottom-left, (1, 1) top-right
    Vector2 offset{};            // from that point to the object's pivot, in shorter sides
    // The shorter side at which the object has its authored size: world units (the camera's
    // height at 16:9), or canvas units for interface elements.
    float referenceShortSide = 12.8f;
    bool tileAcross = false;

    const char* TypeName() const override { return "ScreenAnchor"; }
    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void LateUpdate() override;
    void Place();

    // Moves `r` (its extent on screen) the least distance that brings it within `view`; centred
    // on the view when it cannot fit.
    static Vector2 ShiftInside(const Rect& r, const Rect& view);

private:
    Vector3 _authoredScale{1, 1, 1};
};

}  // namespace engine
