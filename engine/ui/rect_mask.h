#pragma once
// Cuts the drawing (and the pointer hits) of everything below it to its own rectangle.

#include "engine/core/component.h"

namespace engine {

class RectMask2D final : public Component {
public:
    const char* TypeName() const override { return "RectMask2D"; }
};

}  // namespace engine
