/*
 * Measures a carousel's cards each frame, works out a scale and a strip width for the current
 * canvas, and applies them to the row, its mask and its arrows. Place gathers the measures and
 * obstacles, RoomBeside turns each obstacle into a half-width, and Fit turns the smallest of these
 * into a Layout. The scale moves the row and the row's height decides which obstacles count, so
 * each frame starts from the layout of the frame before. Start has to record the authored
 * positions before Place first moves anything.
 */
#include "menus/visible_strip.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/game_controller.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "engine/ui/canvas.h"
#include "engine/ui/cover_screen.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "menus/ground_line.h"
#include "menus/unlimited_scroll.h"

namespace {
// Infinity is neutral in std::min, so an obstacle that gives it leaves the limit as it was.
constexpr float kUnlimited = std::numeric_limits<float>::infinity();

// A rectangle of a user-interface object in the space of `space` (canvas units).
engine::Rect RectIn(const engine::RectTransform& r, const engine::Transform& space) {
    // The corners are converted one by one and boxed again, so a rotated or mirrored rectangle
    // still gives its true extent along the axes of the target space.
    auto c = r.GetWorldCorners();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto& p : c) {
        engine::Vector3 l = space.InverseTransformPoint(p);
        x0 = std::min(x0, l.x), x1 = std::max(x1, l.x);
        y0 = std::min(y0, l.y), y1 = std::max(y1, l.y);
    }
    return engine::Rect::MinMax(x0, y0, x1, y1);
}
}  // namespace

void VisibleStrip::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_scroll", _scroll);
    engine::Field(v, "_mask", _mask);
    engine::Field(v, "_arrows", _arrows);
    engine::Field(v, "_bg", _bg);
    engine::Field(v, "_groundLine", _groundLine);
    engine::Field(v, "_arrowGap", _arrowGap);
}

VisibleStrip::Layout VisibleStrip::Fit(const Input& in) {
    Layout out;
    const float halfScreen = in.screenWidth / 2;
    const float fadeWidth = FADE * in.screenWidth;
    const float limit = std::min(in.limit, halfScreen);
    // The strip length counts one gap per element: five cards of 200 with gaps of 50 make 1250,
    // which leaves (1250 - 200 - 50) / 2 = 500 on each side of the centre.
    const float wrapRoom = std::max(0.0f, in.stripLength - in.widest - in.gap) / 2;
    // The half unit of tolerance keeps rounding from starting a fade on a strip that already
    // reaches the screen's edges.
    auto fadeFor = [&](float half) { return half < halfScreen - 0.5f ? fadeWidth : 0.0f; };
    // The centred card and its neighbours whole in the solid part, and a little of the next
    // ones inside the strip.
    const float three = 1.5f * in.widest + in.gap;
    const float next = 1.5f * in.widest + 2 * in.gap + NEXT_SHOWN * in.widest;
    float k = 1;
    // With a screen of 1000, cards of 200, gaps of 50 and a limit of 360, the fade takes 60, so k
    // = (360 - 60) / 350 = 0.857. The next line gives 360 / 420, the same value. With the full
    // limit of 500 there is no fade and k stays 1.
    if (three > 0) k = std::min(k, (limit - fadeFor(limit)) / three);
    if (next > 0) k = std::min(k, limit / next);
    // A screen too small for any of that still shows the cards, small.
    k = std::max(k, 0.2f);
    out.scale = k;
    out.half = std::max(0.0f, std::min(limit, k * wrapRoom));
    // Capped at half the strip, so the fades from the two ends meet at the centre at most.
    out.fade = std::min(fadeFor(out.half), out.half);
    return out;
}

// An obstacle that merely touches the band's edge does not count as beside it. One spanning x 380
// to 460 with a margin of 20 leaves 360, and its mirror image on the left leaves the same.
float VisibleStrip::RoomBeside(const engine::Rect& o, float bandLow, float bandHigh, float margin) {
    if (o.yMax() <= bandLow || o.yMin() >= bandHigh) return kUnlimited;
    if (o.xMin() >= 0) return std::max(0.0f, o.xMin() - margin);
    if (o.xMax() <= 0) return std::max(0.0f, -o.xMax() - margin);
    // Across the middle: no strip could keep clear of it.
    return kUnlimited;
}

std::vector<engine::Rect> VisibleStrip::PropsOnCanvas() const {
    std::vector<engine::Rect> out;
    engine::CoverScreen* bg = _bg.Get();
    if (!bg) return out;
    auto& player = GameController::PlayerData();
    const Data::PackData* pack = player.CurrPackKey() ? GameController::Data().FindPack(*player.CurrPackKey()) : nullptr;
    auto* image = bg->GetComponent<engine::Image>();
    engine::Canvas* canvas = engine::FindCanvas(bg->GetTransform());
    engine::Canvas* root = canvas ? canvas->RootCanvas() : nullptr;
    const engine::RectTransform* rootRect = root ? root->GetSceneObject().GetRectTransform() : nullptr;
    // With any of these absent the list is empty, and Place then treats the backdrop as having no
    // obstacles.
    if (!pack || pack->_props.empty() || !image || !image->sprite || !rootRect || image->sprite->PixelsPerUnit() <= 0) return out;
    const engine::Vector2 screen = rootRect->Size();
    const float f = bg->FactorOn(screen);
    const engine::Vector2 size = bg->AuthoredSize() * f;
    const float ppu = image->sprite->PixelsPerUnit();
    const float picW = image->sprite->GetRect().width / ppu, picH = image->sprite->GetRect().height / ppu;
    if (picW <= 0 || picH <= 0) return out;
    // Props are measured from the picture's centre in sprite units, which are pixels divided by
    // pixels per unit. A picture 2000 pixels wide at 100 per unit is 20 units; drawn 1000 wide, sx
    // is 50 and a prop at x = 6 lands 300 right of the backdrop's centre.
    const float sx = size.x / picW, sy = size.y / picH;
    const float cx = bg->GetSceneObject().GetRectTransform()->AnchoredPosition().x, cy = bg->CentreOn(screen);
    for (engine::Rect p : pack->_props) {
        p = p.Normalized();
        out.push_back(engine::Rect::MinMax(cx + p.xMin() * sx, cy + p.yMin() * sy, cx + p.xMax() * sx, cy + p.yMax() * sy));
    }
    return out;
}

void VisibleStrip::Start() {
    // An empty reference still gets an entry, so that both lists share the same indices.
    for (auto& a : _arrows) _arrowsAuthored.push_back(a ? a->AnchoredPosition() : engine::Vector2{});
    if (UnlimitedScroll* s = _scroll.Get())
        if (engine::RectTransform* r = s->RectTransform()) _rowAuthoredY = r->AnchoredPosition().y;
    _started = true;
    Place();
}

void VisibleStrip::LateUpdate() {
    if (_started) Place();
}

void VisibleStrip::Place() {
    UnlimitedScroll* scroll = _scroll.Get();
    engine::RectTransform* row = scroll ? scroll->RectTransform() : nullptr;
    engine::Canvas* canvas = row ? engine::FindCanvas(row->GetTransform()) : nullptr;
    engine::Canvas* root = canvas ? canvas->RootCanvas() : nullptr;
    engine::RectTransform* rootRect = root ? root->GetSceneObject().GetRectTransform() : nullptr;
    if (!rootRect || scroll->childs.empty()) return;
    const engine::Vector2 screen = rootRect->Size();
    const bool portrait = screen.y > screen.x;

    // The elements, unscaled: the widest, and how far their pictures reach up and down.
    float widest = 0, low = 0, high = 0;
    for (auto& c : scroll->childs) {
        engine::RectTransform* e = c.Get();
        if (!e) continue;
        widest = std::max(widest, e->Size().x);
        const engine::Rect r = e->GetRect();
        low = std::min(low, r.yMin());
        high = std::max(high, r.yMax());
        for (engine::Transform* t : e->Children())
            if (engine::RectTransform* p = t->AsRect()) {
                // Measured in the row's own space, so the scale already on the row does not feed
                // back into low and high.
                const engine::Rect pr = RectIn(*p, row->GetTransform());
                // The element's own offset along the strip is not its height.
                low = std::min(low, pr.yMin());
                high = std::max(high, pr.yMax());
            }
    }
    const auto props = PropsOnCanvas();
    Input in{screen.x, scroll->screenDelta, widest, scroll->offsetElements, screen.x / 2};
    Layout layout = _layout;
    // Twice: the scale moves the row on its ground line, which may bring it beside other props.
    for (int pass = 0; pass < 2; ++pass) {
        // The order matters: the ground line places the row as scaled, and rowY is read only after
        // that, for the arrows and the band.
        row->SetLocalScale({layout.scale, layout.scale, 1});
        if (GroundLine* g = _groundLine.Get()) g->Place();
        else row->SetAnchoredPosition({row->AnchoredPosition().x, _rowAuthoredY});
        const float rowY = row->AnchoredPosition().y;
        for (size_t i = 0; i < _arrows.size() && i < _arrowsAuthored.size(); ++i) {
            engine::RectTransform* a = _arrows[i].Get();
            if (!a) continue;
            // Under the row: with rowY 0, scale 0.8, low -150, a gap of 40 and an arrow 100 high,
            // y = -120 - 40 - 50 = -210. Beside it, the arrow keeps its authored height difference
            // from the row, unscaled.
            const float y = portrait ? rowY + layout.scale * low - _arrowGap - a->Size().y / 2
                                     : rowY + _arrowsAuthored[i].y - _rowAuthoredY;
            a->SetAnchoredPosition({_arrowsAuthored[i].x, y});
        }
        const float bandLow = rowY + layout.scale * low, bandHigh = rowY + layout.scale * high;
        // Reset in each pass, or an obstacle met only at the first pass's height would go on
        // narrowing the strip.
        in.limit = screen.x / 2;
        // Hidden arrows take no room. Arrows standing under the row lie below the band, so
        // RoomBeside leaves the width to the cards.
        for (auto& a : _arrows)
            if (engine::RectTransform* r = a.Get(); r && r->GetSceneObject().ActiveInHierarchy())
                in.limit = std::min(in.limit, RoomBeside(RectIn(*r, rootRect->GetTransform()), bandLow, bandHigh, ARROW_MARGIN * screen.x));
        for (const engine::Rect& p : props) in.limit = std::min(in.limit, RoomBeside(p, bandLow, bandHigh, 0));
        layout = Fit(in);
    }
    _layout = layout;
    row->SetLocalScale({layout.scale, layout.scale, 1});
    if (GroundLine* g = _groundLine.Get()) g->Place();
    // The carousel's own rectangle is the strip: it takes the drags and cuts (or fades) the
    // cards at its ends; it reaches as high and low as the pictures do.
    row->SetAnchorMin({0.5f, 0.5f});
    row->SetAnchorMax({0.5f, 0.5f});
    row->SetPivot({0.5f, 0.5f});
    // Divided by the scale because the row's own scale multiplies it again: a half of 360 at 0.9
    // gives 800, drawn 720 wide. The height takes the longer reach on both sides, since the pivot
    // is in the middle.
    row->SetSizeDelta({2 * layout.half / layout.scale, 2 * std::max(-low, high) + 8});
    if (engine::RectMask2D* m = _mask.Get()) m->softness = layout.fade / layout.scale;
}
