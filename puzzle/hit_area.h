#pragma once
// A thin or hollow part (a mast, a tyre, a curled tail) is hard to pick up by its drawn pixels
// alone. While a part lies scattered its collider is the convex hull of its outline, grown until
// it is at least a given width across in every direction; once the part is in place it gets its
// exact outline back. The target outline copies the exact outline before any padding.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class PolygonCollider2D;
}

class HitArea : public engine::Component {
public:
    const char* TypeName() const override { return "HitArea"; }

    // Pads the collider of this object to at least `minAcross` local units across (a hull of the
    // exact outline when that is already wide enough). The exact outline is kept for Restore.
    void Pad(float minAcross);
    void Restore();

    // Convex hull, counter-clockwise, of every point of every path.
    static std::vector<engine::Vector2> Hull(const std::vector<std::vector<engine::Vector2>>& paths);
    // The least width of a convex polygon over every direction.
    static float MinWidth(const std::vector<engine::Vector2>& hull);
    // The hull grown by `by` on every side (a rounded outline of 16 points per corner at most).
    static std::vector<engine::Vector2> Grown(const std::vector<engine::Vector2>& hull, float by);

private:
    engine::PolygonCollider2D* Collider() const;
    bool _saved = false;
    std::vector<std::vector<engine::Vector2>> _exact;
};
