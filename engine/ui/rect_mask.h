#pragma once
// Cuts the drawing (and the pointer hits) of everything below it to its own rectangle. With a
// softness, whatever lies within that distance of its left or right edge fades out towards the
// edge (alpha falling linearly from 1 to 0) instead of ending in a straight cut.

#include "engine/core/component.h"

namespace engine {

class RectMask2D final : public Component {
public:
    // Width of the fade at the left and right edges, in the mask's own units; 0 cuts hard.
    float softness = 0;

    const char* TypeName() const override { return "RectMask2D"; }
    void Fields(FieldVisitor& v) override;
};

}  // namespace engine
