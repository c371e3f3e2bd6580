#pragma once
// A slider: a value between a minimum and a maximum, shown by a fill that grows from the
// start of the track and a handle at the value. Tapping the track or dragging sets the value
// from the pointer; grabbing the handle keeps the grip point under the finger.
//
// The fill is laid out inside its parent (the fill area) and the handle inside its parent
// (the handle slide area) by their anchors along the slider's axis; their anchors across the
// axis stay as authored. A fill that is a filled Image on a left-to-right slider shows the
// value through its fill amount instead.

#include "engine/data/field_visitor.h"
#include "engine/core/event.h"
#include "engine/ui/button.h"

namespace engine {

class Slider : public Selectable, public DragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    // Raised with the new value each time it changes (by the pointer, SetValue, or a new range
    // that moves it).
    Event<float> onValueChanged;

    const char* TypeName() const override { return "Slider"; }
    void Fields(FieldVisitor& v) override;
    void OnFieldsLoaded() override;
    void Awake() override;
    void Start() override;

    float Value() const { return _value; }
    // Clamped to the range (and rounded with whole numbers); not-a-number is ignored.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // The value as a fraction of the range: 0 at the minimum, 1 at the maximum.
    float NormalizedValue() const;
    void SetNormalizedValue(float t);

    float MinValue() const { return _minValue; }
    float MaxValue() const { return _maxValue; }
    bool WholeNumbers() const { return _wholeNumbers; }
    Direction GetDirection() const { return _direction; }
    // These keep the value inside the new rules and raise onValueChanged when that moves it.
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool whole);
    void SetDirection(Direction d);

    // Lays the fill and the handle out from the value (the setters do it themselves; code that
    // swaps fillRect or handleRect calls it).
    void UpdateVisuals();

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

private:
    int Axis() const;
    bool Reversed() const;
    float Constrain(float v) const;
    void Set(float v, bool notify);
    RectTransform* TrackRect() const;
    void SetFromPointer(Vector2 screen);

    float _minValue = 0;
    float _maxValue = 1;
    bool _wholeNumbers = false;
    float _value = 0;
    Direction _direction = Direction::LeftToRight;
    // Where inside the handle the pointer took hold (handle-local), so the value does not jump.
    Vector2 _grip{};
};

}  // namespace engine

ENGINE_ENUM_RANGE(engine::Slider::Direction, LeftToRight, TopToBottom);
