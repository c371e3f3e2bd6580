#pragma once
// A scroll view: sits on the scroll area, takes the drags that start anywhere inside it (its
// children included, buttons too, as they have no drag handler of their own) and moves its
// content with the pointer, in the units of the content's parent. After a release the content
// glides on and slows down; pulled past an end, it springs back (elastic) or stops there
// (clamped).
//
// A subclass may extend the drag handlers; it calls the ScrollView's own to keep scrolling.
// Other components on the same object that handle drags get every drag event as well.
//
// The glide runs in LateUpdate, after the frame's drag events and every Update, on unscaled
// time: the interface keeps its feel while the game is paused or slowed down.

#include "engine/data/field_visitor.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/rect_transform.h"
#include "engine/input/pointer_events.h"

namespace engine {

class ScrollView : public Component,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // this object's own rectangle when not set
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    // Seconds the content takes, roughly, to spring back from past an end.
    float elasticity = 0.1f;
    bool inertia = true;
    // The share of its speed a gliding content keeps after one second (0..1).
    float decelerationRate = 0.135f;
    // Content units per wheel step.
    float scrollSensitivity = 1;
    // Raised with NormalizedPosition() in each LateUpdate that finds the content moved (or it
    // or the view resized).
    Event<Vector2> onValueChanged;

    const char* TypeName() const override { return "ScrollRect"; }
    void Fields(FieldVisitor& v) override;
    void OnFieldsLoaded() override;
    void OnDisable() override;
    void LateUpdate() override;

    RectTransform* ViewRect() const;
    bool IsDragging() const { return _dragging; }
    // In units of the content's parent per second (canvas units, unless something between
    // the canvas and the content is scaled).
    Vector2 Velocity() const { return _velocity; }
    void SetVelocity(Vector2 v);
    void StopMovement() { _velocity = {}; }

    // 0 when the content's left (bottom) edge is at the view's left (bottom) edge, 1 when its
    // right (top) edge is at the view's right (top) edge. Setting one moves the content at once
    // (values outside 0..1 pull it past an end) and stops its glide along that axis.
    Vector2 NormalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float HorizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float p);
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float p);

    // A mouse wheel turn, in wheel steps (y > 0 away from the user, x > 0 to the right). A view
    // that scrolls along one axis only takes the larger of the two.
    void Scroll(Vector2 wheel);
    void OnScroll(PointerEventData& e) override { Scroll(e.scrollDelta); }

    // Open to subclasses: an override calls these to keep the scrolling.
    // A touch stops the glide, so that a tap on a gliding list lands where the finger is.
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

private:
    // Axis-aligned boxes in the content's parent space.
    struct Box {
        Vector2 min, max;
        Vector2 Size() const { return max - min; }
        bool operator==(const Box&) const = default;
    };
    struct Bounds {
        Box view, content;
        bool operator==(const Bounds&) const = default;
    };
    static Box BoxOf(const RectTransform& r, const Transform* space);
    // False when there is no content or no view.
    bool ComputeBounds(Bounds& out) const;
    // How far the content must move to sit inside the view, after it moved by delta.
    Vector2 CalculateOffset(const Bounds& b, Vector2 delta) const;
    void SetContentPosition(Vector2 anchored);
    bool PointerInContentSpace(Vector2 screen, Vector2& out) const;
    float NormalizedAxis(int axis) const;
    void SetNormalizedAxis(int axis, float value);

    bool _dragging = false;
    bool _scrolling = false;
    int _dragPointer = 0;
    Vector2 _velocity{};
    Vector2 _pointerStart{};
    Vector2 _contentStart{};
    bool _hasPrevious = false;
    Vector2 _previousPosition{};
    Bounds _previousBounds{};
};

}  // namespace engine

ENGINE_ENUM_RANGE(engine::ScrollView::MovementType, Unrestricted, Clamped);
