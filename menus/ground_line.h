#pragma once
// Stands the item menu's row on the pack's ground line: boats on the water, vehicles on the
// road, animals on the ground, however the backdrop had to grow to cover the window. The row is
// moved so that the bottom edge of its cards, where the pictures stand, lies on the line; the
// arrows keep their height relative to the row. A pack without a ground line leaves the row
// where it was authored.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/rect_transform.h"

namespace engine {
class CoverScreen;
}

class GroundLine : public engine::Component {
public:
    engine::Ref<engine::CoverScreen> _bg;                      // the pack's backdrop
    engine::Ref<engine::RectTransform> _row;                   // the carousel's band
    std::vector<engine::Ref<engine::RectTransform>> _followers;  // the arrows
    float _feet = 192;  // from the band's middle down to the cards' bottom edge, unscaled

    const char* TypeName() const override { return "GroundLine"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void LateUpdate() override;
    // Stands the row on the line now (the row's scale shrinks its feet with its cards).
    void Place();

    // The band's height (anchored position) that stands the cards on the line `share` of a
    // backdrop of height `bgHeight` centred at `bgCentre`.
    static float RowY(float share, float bgHeight, float bgCentre, float feet) {
        return bgCentre - bgHeight * 0.5f + share * bgHeight + feet;
    }

private:
    bool _started = false;
    float _authoredRow = 0;
    std::vector<float> _offsets;  // each follower's height above the band, as authored
};
