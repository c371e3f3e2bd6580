#pragma once
// Fits a menu carousel to the window: how large its cards are drawn, the part of the strip
// that shows and where the arrows stand.
//
// The carousel keeps every element once within its length W (whatever leaves one end comes in
// at the other), so the strip may show no more than W less the widest element and one gap, or
// an element would be seen at both ends at once. What shows is centred on the screen and, in
// canvas units, min(screen width, W - widest - gap) wide; beside arrows it ends 2 % of the
// screen's width short of their inner edges, and it stops where the pack's foreground props
// (painted into the item menu's backdrop) begin. Where it is narrower than the screen its
// ends fade out over 6 % of the screen's width instead of cutting the cards.
//
// The cards are drawn as large as authored when the centred card and both its neighbours fit
// whole in the solid part of the strip, with a little of the next ones showing; otherwise
// smaller until they do. In a window taller than wide the arrows stand under the row instead
// of beside it, so the cards keep the whole width.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/rect_transform.h"

namespace engine {
class CoverScreen;
class RectMask2D;
}  // namespace engine
class UnlimitedScroll;
class GroundLine;

class VisibleStrip : public engine::Component {
public:
    static constexpr float FADE = 0.06f;          // of the screen's width
    static constexpr float ARROW_MARGIN = 0.02f;  // of the screen's width
    static constexpr float NEXT_SHOWN = 0.1f;     // of a card's width, at least, of the next ones

    engine::Ref<UnlimitedScroll> _scroll;
    engine::Ref<engine::RectMask2D> _mask;                  // on the carousel
    std::vector<engine::Ref<engine::RectTransform>> _arrows;  // beside the row, or under it
    engine::Ref<engine::CoverScreen> _bg;                   // the item menu's backdrop (props)
    engine::Ref<GroundLine> _groundLine;                    // stands the row, once scaled
    float _arrowGap = 40;  // between the pictures' bottom and the arrows standing under them

    const char* TypeName() const override { return "VisibleStrip"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void LateUpdate() override;

    // The layout for one window, in canvas units with 0 at the screen's centre.
    struct Input {
        float screenWidth = 0;
        float stripLength = 0;  // W, unscaled
        float widest = 0;       // the widest element, unscaled
        float gap = 0;          // offsetElements, unscaled
        float limit = 0;        // half-width the arrows and props leave (at most half the screen)
    };
    struct Layout {
        float scale = 1;  // of the cards
        float half = 0;   // half the visible strip
        float fade = 0;   // width of the fade at each end (0: the strip ends at the screen's edges)
    };
    static Layout Fit(const Input& in);

    // The half-width left beside `obstacle` (canvas rectangle) for a strip centred at 0 whose
    // cards span `band` vertically: unlimited when they do not meet.
    static float RoomBeside(const engine::Rect& obstacle, float bandLow, float bandHigh, float margin);

    const Layout& Current() const { return _layout; }
    // The foreground props of the current pack on the backdrop, in canvas units.
    std::vector<engine::Rect> PropsOnCanvas() const;

private:
    void Place();
    Layout _layout;
    bool _started = false;
    std::vector<engine::Vector2> _arrowsAuthored;
    float _rowAuthoredY = 0;
};
