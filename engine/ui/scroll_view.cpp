/*
 * Moves a content rectangle behind a view in response to drags, wheel steps and its own momentum.
 * ComputeBounds measures both boxes in the content's parent space, and CalculateOffset turns them
 * into the correction that brings the content back to an end. Drag and wheel handlers place the
 * content at once; LateUpdate then springs, glides or clamps it if no drag is held, learns the
 * velocity while one is, and reports changes. Those moves pass through SetContentPosition, which
 * holds a locked axis still.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/fields.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widgets.h"

namespace engine {
namespace {

// Axis 0 is x and any other value is y, which lets the loops below treat both axes with the same
// code.
float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// How far content pulled `over` past an end shows: less and less the further it is pulled,
// never more than the view's size.
float RubberDelta(float over, float viewSize) {
    // The negated comparison catches not-a-number as well as zero, either of which would spoil the
    // division below.
    if (!(viewSize > 0)) return 0;
    // A pull of 100 in a view of 400 gives (1 - 1 / 1.1375) * 400, about 48; the sign of the pull
    // is kept.
    return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * Mathf::Sign(over);
}

// A critically damped spring towards target that takes about smoothTime; the usual
// polynomial stand-in for exp(-2 dt / smoothTime), with no overshoot.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // An elasticity of 0 is accepted on loading, so this floor is what prevents a division by
    // zero; the spring then arrives almost at once.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // True when the step crossed the target from either side: from 0 towards 10 reaching 11
    // compares true with true, from 20 reaching 9 compares false with false. Clearing the velocity
    // keeps the next step from carrying on past it.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

constexpr float kDefaultDeceleration = 0.135f;
constexpr float kDefaultElasticity = 0.1f;

}  // namespace

void ScrollView::Fields(FieldVisitor& v) {
    Field(v, "content", content);
    Field(v, "viewport", viewport);
    Field(v, "horizontal", horizontal);
    Field(v, "vertical", vertical);
    Field(v, "movementType", movementType);
    Field(v, "elasticity", elasticity);
    Field(v, "inertia", inertia);
    Field(v, "decelerationRate", decelerationRate);
    Field(v, "scrollSensitivity", scrollSensitivity);
}

void ScrollView::OnFieldsLoaded() {
    // A rate above 1 would speed the content up for ever, a negative one makes the glide
    // not-a-number; either would send the list off the screen for good.
    if (!(decelerationRate >= 0 && decelerationRate <= 1)) {
        Log::Warning("ScrollRect on '", Name(), "': decelerationRate ", decelerationRate,
                     " is outside 0..1; using ", kDefaultDeceleration);
        decelerationRate = kDefaultDeceleration;
    }
    // Zero is allowed here, since SmoothDamp puts a floor under it. An infinite value would make
    // the spring's pull zero, and the content would not be drawn back.
    if (!(elasticity >= 0) || std::isinf(elasticity)) {
        Log::Warning("ScrollRect on '", Name(), "': elasticity ", elasticity, " is unusable; using ",
                     kDefaultElasticity);
        elasticity = kDefaultElasticity;
    }
    if (!std::isfinite(scrollSensitivity)) {
        Log::Warning("ScrollRect on '", Name(), "': scrollSensitivity is not a number; using 1");
        scrollSensitivity = 1;
    }
    if (movementType != MovementType::Unrestricted && movementType != MovementType::Elastic &&
        movementType != MovementType::Clamped) {
        Log::Warning("ScrollRect on '", Name(), "': unknown movementType ",
                     static_cast<int>(movementType), "; using elastic");
        movementType = MovementType::Elastic;
    }
}

// Dropping the drag here means that further OnDrag calls for the same pointer are ignored until a
// new OnBeginDrag.
void ScrollView::OnDisable() {
    _dragging = false;
    _scrolling = false;
    _velocity = {};
}

RectTransform* ScrollView::ViewRect() const {
    if (RectTransform* v = viewport.Get()) return v;
    return GetSceneObject().GetRectTransform();
}

void ScrollView::SetVelocity(Vector2 v) {
    // One bad component rejects the whole vector and leaves the current velocity as it was.
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return;
    _velocity = v;
}

ScrollView::Box ScrollView::BoxOf(const RectTransform& r, const Transform* space) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // The box starts inside out, so the first corner sets both limits. A rotated rectangle yields
    // the upright box around it, and a null space leaves the corners in world coordinates.
    Box b{{inf, inf}, {-inf, -inf}};
    for (Vector3 corner : r.GetWorldCorners()) {
        Vector2 p = (space ? space->InverseTransformPoint(corner) : corner).XY();
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    return b;
}

bool ScrollView::ComputeBounds(Bounds& out) const {
    RectTransform* c = content.Get();
    RectTransform* v = ViewRect();
    if (!c || !v) return false;
    const Transform* space = c->Parent();
    out.view = BoxOf(*v, space);
    out.content = BoxOf(*c, space);
    // Content smaller than the view counts as filling it, lined up on the content's pivot
    // side: a short list stays where it was authored instead of sliding to an end.
    Vector2 size = out.content.Size();
    Vector2 centre = (out.content.min + out.content.max) * 0.5f;
    Vector2 viewSize = out.view.Size();
    Vector2 pivot = c->Pivot();
    for (int a = 0; a < 2; ++a) {
        float excess = At(viewSize, a) - At(size, a);
        if (excess > 0) {
            // With a view of 400, content of 100 and pivot 1, the centre moves by -300 * 0.5 =
            // -150 and the size becomes 400, so the upper edge stays where it was. Only the
            // measured box is padded; the rectangle itself is not resized.
            At(centre, a) -= excess * (At(pivot, a) - 0.5f);
            At(size, a) = At(viewSize, a);
        }
    }
    out.content = {centre - size * 0.5f, centre + size * 0.5f};
    return true;
}

Vector2 ScrollView::CalculateOffset(const Bounds& b, Vector2 delta) const {
    Vector2 offset{};
    // With no correction reported, drags, wheel steps and the glide run on without an end.
    if (movementType == MovementType::Unrestricted) return offset;
    Vector2 min = b.content.min, max = b.content.max;
    if (horizontal) {
        min.x += delta.x;
        max.x += delta.x;
        float toMax = b.view.max.x - max.x;
        float toMin = b.view.min.x - min.x;
        // For a view of 0..100 and content of -50..150 moved by 70, the left edge lands at 20 and
        // the offset is -20. The small tolerance keeps rounding errors from counting as a pull
        // past the end, which would keep the spring awake.
        if (toMin < -0.001f)
            offset.x = toMin;
        else if (toMax > 0.001f)
            offset.x = toMax;
    }
    if (vertical) {
        min.y += delta.y;
        max.y += delta.y;
        float toMax = b.view.max.y - max.y;
        float toMin = b.view.min.y - min.y;
        // A list taller than the view is read from the top: its top edge wins.
        if (toMax > 0.001f)
            offset.y = toMax;
        else if (toMin < -0.001f)
            offset.y = toMin;
    }
    return offset;
}

void ScrollView::SetContentPosition(Vector2 p) {
    RectTransform* c = content.Get();
    if (!c) return;
    Vector2 now = c->AnchoredPosition();
    if (!horizontal) p.x = now.x;
    if (!vertical) p.y = now.y;
    // Checked after the locked axes are restored, so a bad value on an axis that does not scroll
    // does no harm.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    if (p != now) c->SetAnchoredPosition(p);
}

bool ScrollView::PointerInContentSpace(Vector2 screen, Vector2& out) const {
    RectTransform* c = content.Get();
    if (!c) return false;
    // The pointer is converted to the space the content moves in, so a pointer difference can be
    // added directly to the anchored position.
    if (const Transform* space = c->Parent()) {
        out = ScreenPointToLocal(*space, screen);
    } else {
        const Canvas* canvas = FindCanvas(*c);
        out = canvas ? canvas->ScreenToWorld(screen).XY() : screen;
    }
    return std::isfinite(out.x) && std::isfinite(out.y);
}

void ScrollView::OnInitializePotentialDrag(PointerEventData&) { _velocity = {}; }

void ScrollView::OnBeginDrag(PointerEventData& e) {
    // One finger scrolls at a time; a second one would make the content jump between them.
    if (_dragging && e.pointerId != _dragPointer) return;
    Vector2 p;
    if (!PointerInContentSpace(e.position, p)) return;
    _pointerStart = p;
    // The content is known to exist here, because PointerInContentSpace returns false without it.
    _contentStart = content->AnchoredPosition();
    _dragPointer = e.pointerId;
    _dragging = true;
}

void ScrollView::OnDrag(PointerEventData& e) {
    if (!_dragging || e.pointerId != _dragPointer) return;
    Vector2 p;
    Bounds b;
    if (!PointerInContentSpace(e.position, p) || !ComputeBounds(b)) return;
    // The position is worked out from the start of the drag, not from the last event, so the
    // rubber band's shortening does not build up and the content follows the pointer back exactly.
    Vector2 pos = _contentStart + (p - _pointerStart);
    // The bounds were measured at the content's present position, so the delta passed is relative
    // to that, not to the drag's start.
    Vector2 offset = CalculateOffset(b, pos - content->AnchoredPosition());
    pos += offset;
    if (movementType == MovementType::Elastic) {
        Vector2 viewSize = b.view.Size();
        for (int a = 0; a < 2; ++a)
            if (At(offset, a) != 0) At(pos, a) -= RubberDelta(At(offset, a), At(viewSize, a));
    }
    SetContentPosition(pos);
}

void ScrollView::OnEndDrag(PointerEventData& e) {
    if (!_dragging || e.pointerId != _dragPointer) return;
    // The velocity is left alone, so the glide starts from what LateUpdate measured during the
    // drag.
    _dragging = false;
}

void ScrollView::LateUpdate() {
    RectTransform* c = content.Get();
    Bounds b;
    if (!c || !ComputeBounds(b)) return;
    // Seeding the previous state on the first pass prevents a false jump in the drag velocity and
    // a change event for content that has not moved.
    if (!_hasPrevious) {
        _previousPosition = c->AnchoredPosition();
        _previousBounds = b;
        _hasPrevious = true;
    }
    float dt = Time::UnscaledDeltaTime();
    Vector2 offset = CalculateOffset(b, {});
    // No time passed means no movement, and the velocity measurement below divides by dt.
    if (dt > 0) {
        if (!_dragging && (offset != Vector2{} || _velocity != Vector2{})) {
            Vector2 start = c->AnchoredPosition();
            Vector2 pos = start;
            // Raising the rate to the elapsed time makes the slowdown independent of the frame
            // rate: at 0.135, half a second keeps about 0.37, and two such steps keep 0.135.
            float keep = std::pow(Mathf::Clamp01(decelerationRate), dt);
            for (int a = 0; a < 2; ++a) {
                float& v = At(_velocity, a);
                if (movementType == MovementType::Elastic && At(offset, a) != 0) {
                    // A wheel step since the last pass makes the spring three times slower, for
                    // this pass only, as the flag is cleared at the end.
                    float smoothTime = elasticity * (_scrolling ? 3.0f : 1.0f);
                    At(pos, a) = SmoothDamp(At(pos, a), At(pos, a) + At(offset, a), v, smoothTime, dt);
                    if (std::fabs(v) < 1) v = 0;
                } else if (inertia) {
                    v *= keep;
                    // The decay alone would take very long to reach zero; cutting it off below 1
                    // unit per second lets the block above be skipped once the content rests.
                    if (std::fabs(v) < 1) v = 0;
                    At(pos, a) += v * dt;
                } else {
                    v = 0;
                }
            }
            if (movementType == MovementType::Clamped) {
                // The bounds still describe the position at the start of the step, so the whole
                // movement is passed as the delta.
                Vector2 stop = CalculateOffset(b, pos - start);
                pos += stop;
                // Stopped at an end: nothing is left of the glide along that axis.
                for (int a = 0; a < 2; ++a)
                    if (At(stop, a) != 0) At(_velocity, a) = 0;
            }
            SetContentPosition(pos);
        }
        if (_dragging && inertia) {
            Vector2 frameVelocity = (c->AnchoredPosition() - _previousPosition) / dt;
            // The velocity follows the measured one gradually: a frame of 0.02 s takes over a
            // fifth of the difference, one of 0.1 s or more takes all of it. A finger held still
            // before release therefore lets the speed fade away.
            float t = Mathf::Clamp01(dt * 10);
            _velocity = _velocity + (frameVelocity - _velocity) * t;
        }
    }
    // Measured again because the content may have moved above; the comparison must see this
    // frame's final state.
    Bounds now;
    ComputeBounds(now);
    if (c->AnchoredPosition() != _previousPosition || now != _previousBounds) {
        // The new state is stored before the event is raised, so content moved by a listener is
        // noticed and reported in the next pass.
        _previousPosition = c->AnchoredPosition();
        _previousBounds = now;
        onValueChanged.Raise(NormalizedPosition());
    }
    _scrolling = false;
}

float ScrollView::NormalizedAxis(int a) const {
    Bounds b;
    if (!ComputeBounds(b)) return 0;
    float contentSize = At(b.content.Size(), a), viewSize = At(b.view.Size(), a);
    float hidden = contentSize - viewSize;
    // With nothing hidden there is no range to divide by, so the answer is just one end or the
    // other.
    if (hidden <= 0 || Mathf::Approximately(contentSize, viewSize))
        return At(b.view.min, a) > At(b.content.min, a) ? 1.0f : 0.0f;
    // A view of 0..100 over content of -50..250 hides 200, and 50 of that lies before the view,
    // which gives 0.25.
    return (At(b.view.min, a) - At(b.content.min, a)) / hidden;
}

void ScrollView::SetNormalizedAxis(int a, float value) {
    RectTransform* c = content.Get();
    Bounds b;
    if (!std::isfinite(value) || !c || !ComputeBounds(b)) return;
    float hidden = At(b.content.Size(), a) - At(b.view.Size(), a);
    // The inverse of NormalizedAxis: 0.25 with 200 hidden puts the content's lower edge 50 before
    // the view's. The position is set directly, so this also works on an axis whose scrolling is
    // switched off.
    float wantedMin = At(b.view.min, a) - value * hidden;
    Vector2 p = c->AnchoredPosition();
    At(p, a) += wantedMin - At(b.content.min, a);
    c->SetAnchoredPosition(p);
    At(_velocity, a) = 0;
}

Vector2 ScrollView::NormalizedPosition() const { return {NormalizedAxis(0), NormalizedAxis(1)}; }
void ScrollView::SetNormalizedPosition(Vector2 p) {
    SetNormalizedAxis(0, p.x);
    // The bounds are measured afresh for the second axis, so it builds on the position the first
    // call has set.
    SetNormalizedAxis(1, p.y);
}
float ScrollView::HorizontalNormalizedPosition() const { return NormalizedAxis(0); }
void ScrollView::SetHorizontalNormalizedPosition(float p) { SetNormalizedAxis(0, p); }
float ScrollView::VerticalNormalizedPosition() const { return NormalizedAxis(1); }
void ScrollView::SetVerticalNormalizedPosition(float p) { SetNormalizedAxis(1, p); }

void ScrollView::Scroll(Vector2 wheel) {
    RectTransform* c = content.Get();
    Bounds b;
    if (!c || !ComputeBounds(b) || !std::isfinite(wheel.x) || !std::isfinite(wheel.y)) return;
    // Turning the wheel away shows what lies above (in a sideways list: to the left); tilting
    // it to the right shows what lies to the right.
    Vector2 d{-wheel.x, -wheel.y};
    if (vertical && !horizontal) {
        // A sideways tilt of 3 against a turn of 1 moves the content up by 3 steps, the same
        // direction as turning the wheel towards the user.
        if (std::fabs(wheel.x) > std::fabs(wheel.y)) d.y = wheel.x;
        d.x = 0;
    } else if (horizontal && !vertical) {
        if (std::fabs(wheel.y) > std::fabs(wheel.x)) d.x = wheel.y;
        d.y = 0;
    }
    _scrolling = true;
    Vector2 start = c->AnchoredPosition();
    Vector2 pos = start + d * scrollSensitivity;
    // Clamped content is stopped at its end at once. Elastic content may overshoot by the full
    // step, without the drag's damping, and LateUpdate springs it back.
    if (movementType == MovementType::Clamped) pos += CalculateOffset(b, pos - start);
    SetContentPosition(pos);
}

}  // namespace engine
