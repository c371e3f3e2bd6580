/*
 * Turns pointer positions and script calls into a value held inside a range, and shows it through
 * the anchors of a fill and a handle. Value changes after loading go through Set, which constrains
 * the value, lays out the visuals and then raises the event. Pointer input is first measured along
 * a track, made into a fraction and passed to SetNormalizedValue. Loading writes the fields
 * directly, so OnFieldsLoaded brings the value in line without raising anything.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "engine/ui/widgets.h"

namespace engine {
namespace {
// Axis 0 is x and width, axis 1 is y and height, so the same code serves both orientations.
float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Rect& r, int axis) { return axis == 0 ? r.width : r.height; }
}  // namespace

void Slider::Fields(FieldVisitor& v) {
    Selectable::Fields(v);
    Field(v, "fillRect", fillRect);
    Field(v, "handleRect", handleRect);
    Field(v, "direction", _direction);
    Field(v, "minValue", _minValue);
    Field(v, "maxValue", _maxValue);
    Field(v, "wholeNumbers", _wholeNumbers);
    Field(v, "value", _value);
}

void Slider::OnFieldsLoaded() {
    // The fields are read one by one, so the value is brought inside the range only now.
    if (std::isnan(_value)) _value = _minValue;
    _value = Constrain(_value);
    UpdateVisuals();
}

void Slider::Awake() {
    Selectable::Awake();
    UpdateVisuals();
}

// Code that builds a slider sets its fill and handle after AddComponent (and so after Awake).
void Slider::Start() { UpdateVisuals(); }

int Slider::Axis() const {
    return _direction == Direction::LeftToRight || _direction == Direction::RightToLeft ? 0 : 1;
}

bool Slider::Reversed() const {
    return _direction == Direction::RightToLeft || _direction == Direction::TopToBottom;
}

// Rounds first and clamps last, so the result cannot leave the range: with whole numbers on 0 to
// 2.5, 2.8 rounds to 3 and comes back as 2.5. The bounds are sorted because the minimum may be set
// above the maximum.
float Slider::Constrain(float v) const {
    float lo = std::min(_minValue, _maxValue), hi = std::max(_minValue, _maxValue);
    if (_wholeNumbers) v = std::nearbyint(v);
    return Mathf::Clamp(v, lo, hi);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::NormalizedValue() const {
    // Equal bounds would divide by zero. A minimum above the maximum still works: 10 to 0 at 2.5
    // gives -7.5 / -10 = 0.75.
    if (Mathf::Approximately(_minValue, _maxValue)) return 0;
    return Mathf::Clamp01((_value - _minValue) / (_maxValue - _minValue));
}

void Slider::SetNormalizedValue(float t) {
    if (std::isnan(t)) return;
    SetValue(Mathf::Lerp(_minValue, _maxValue, t));
}

void Slider::SetMinValue(float v) {
    if (std::isnan(v) || v == _minValue) return;
    _minValue = v;
    // Set runs even when the value stays, because its fraction moves: 3 on 0 to 10 lies at 0.3,
    // but at 0.125 once the minimum is 2.
    Set(_value, true);
}

void Slider::SetMaxValue(float v) {
    if (std::isnan(v) || v == _maxValue) return;
    _maxValue = v;
    Set(_value, true);
}

void Slider::SetWholeNumbers(bool whole) {
    if (whole == _wholeNumbers) return;
    _wholeNumbers = whole;
    Set(_value, true);
}

void Slider::SetDirection(Direction d) {
    _direction = d;
    UpdateVisuals();
}

void Slider::Set(float v, bool notify) {
    if (std::isnan(v)) return;
    v = Constrain(v);
    bool changed = v != _value;
    _value = v;
    // Laid out before the event, so listeners find the fill and the handle up to date.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Raise(_value);
}

void Slider::UpdateVisuals() {
    float t = NormalizedValue();
    int a = Axis();
    bool reversed = Reversed();
    if (RectTransform* fill = fillRect.Get()) {
        Vector2 lo = fill->AnchorMin(), hi = fill->AnchorMax();
        auto* image = fill->GetComponent<Image>();
        if (image && image->type == Image::Type::Filled && _direction == Direction::LeftToRight) {
            // The fill amount does the cutting here, so the rectangle spans the whole area.
            image->fillAmount = t;
            At(lo, a) = 0;
            At(hi, a) = 1;
        } else if (reversed) {
            // Measured from the far end: t = 0.25 gives anchors 0.75 to 1.
            At(lo, a) = 1 - t;
            At(hi, a) = 1;
        } else {
            At(lo, a) = 0;
            At(hi, a) = t;
        }
        fill->SetAnchorMin(lo);
        fill->SetAnchorMax(hi);
    }
    if (RectTransform* handle = handleRect.Get()) {
        Vector2 lo = handle->AnchorMin(), hi = handle->AnchorMax();
        At(lo, a) = At(hi, a) = reversed ? 1 - t : t;
        handle->SetAnchorMin(lo);
        handle->SetAnchorMax(hi);
    }
}

// The rectangle the value is measured along: the handle's slide area, else the fill area,
// else the slider itself.
RectTransform* Slider::TrackRect() const {
    for (RectTransform* r : {handleRect.Get(), fillRect.Get()})
        if (r && r->Parent() && r->Parent()->AsRect()) return r->Parent()->AsRect();
    return GetSceneObject().GetRectTransform();
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!IsInteractable()) return;
    // A press off the handle leaves this at zero, so the value goes straight to the pointer.
    _grip = {};
    RectTransform* handle = handleRect.Get();
    RectTransform* track = TrackRect();
    if (handle && track && handle->GetRect().Contains(ScreenPointToLocal(*handle, e.position))) {
        // Held by the handle: keep the distance from the pointer to the value point.
        Rect r = track->GetRect();
        int a = Axis();
        float t = Reversed() ? 1 - NormalizedValue() : NormalizedValue();
        Vector2 local = ScreenPointToLocal(*track, e.position) - r.position();
        // On a track 200 wide at 0.5, a grab at 108 stores 8; dragging to 158 then gives (158 - 8)
        // / 200 = 0.75.
        At(_grip, a) = At(local, a) - t * At(r, a);
        return;
    }
    SetFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    if (!IsInteractable()) return;
    SetFromPointer(e.position);
}

void Slider::SetFromPointer(Vector2 screen) {
    RectTransform* track = TrackRect();
    if (!track) return;
    Rect r = track->GetRect();
    int a = Axis();
    float size = At(r, a);
    // Written as a negation so that a not-a-number size is turned away along with zero and
    // negative ones.
    if (!(size > 0)) return;
    Vector2 local = ScreenPointToLocal(*track, screen) - r.position() - _grip;
    float t = Mathf::Clamp01(At(local, a) / size);
    SetNormalizedValue(Reversed() ? 1 - t : t);
}

}  // namespace engine
