#pragma once
// The finishing animation of a puzzle item. The game scene looks for every component of a
// finished item that offers this interface and calls Play on it.

namespace Animation {

class IItemAnim {
public:
    virtual ~IItemAnim() = default;
    virtual void Play() = 0;
};

}  // namespace Animation
