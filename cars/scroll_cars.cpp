/*
 * Turns drag events into a state that runs from dragging through dumping and moveToPos to stop.
 * While dumping, Update watches the scroll slow down, then MoveToNearPos picks a page and the
 * MoveToPos routine glides there. Ini has to set the page count before any page can be worked out.
 */
#include "cars/scroll_cars.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/data/fields.h"

void ScrollCars::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_scroll", _scroll);
    engine::Field(v, "_minVelocity", _minVelocity);
    engine::Field(v, "_secMoveToPos", _secMoveToPos);
}

void ScrollCars::Ini(float widthFrame, int countFrame) {
    _widthFrame = widthFrame;
    _countFrame = countFrame;
    engine::ScrollView* s = _scroll.Get();
    if (!s || !s->content) return;
    engine::RectTransform* content = s->content.Get();
    content->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, static_cast<float>(countFrame) * widthFrame);
}

float ScrollCars::NormalizePos() const {
    engine::ScrollView* s = _scroll.Get();
    return s ? s->HorizontalNormalizedPosition() : 0;
}

void ScrollCars::SetNormalizePos(float p) {
    if (engine::ScrollView* s = _scroll.Get()) s->SetHorizontalNormalizedPosition(p);
}

void ScrollCars::SetState(state s) {
    // Must come before the equality check and the event: a finger put down during a glide has to
    // stop the routine, or both would move the content.
    if (s == state::dragging) _moveToPosDisp.Cancel();
    if (s == _currState) return;
    state old = _currState;
    _currState = s;
    // Raised after _currState is set, so a handler that calls State() reads the new value.
    OnChangeState.Raise(old, s);
}

void ScrollCars::OnBeginDrag(engine::PointerEventData&) {
    SetState(state::dragging);
    _isDragging = true;
}

void ScrollCars::OnDrag(engine::PointerEventData&) {
    SetState(state::dragging);
    _isDragging = true;
}

void ScrollCars::OnEndDrag(engine::PointerEventData&) {
    SetState(state::dumping);
    _isDragging = false;
}

void ScrollCars::Update() {
    if (_currState != state::dumping) return;
    engine::ScrollView* s = _scroll.Get();
    float pos = NormalizePos();
    bool slow = s && std::fabs(s->Velocity().x) < _minVelocity;
    // Catches a scroll that has stopped moving even if its reported speed is still above the
    // limit.
    bool resting = s && !s->IsDragging() && pos == prevPos;
    if (slow || resting) MoveToNearPos();
    prevPos = pos;
}

void ScrollCars::MoveToNearPos() {
    SetState(state::moveToPos);
    float p = NormalizePos();
    const int n = _countFrame;
    if (n < 1) return;
    // The first page lies at 0 and the last at 1, so 4 pages are 1/3 apart. At position 0.4, page
    // 0 is outside the 1/4 window and page 1 is 0.07 away, so the target is 1/3. A single page
    // uses step 0 and avoids dividing by zero.
    float step = n > 1 ? 1.0f / static_cast<float>(n - 1) : 0.0f;
    for (int i = 0; i < n; ++i)
        if (std::fabs(p - step * static_cast<float>(i)) < 1.0f / static_cast<float>(n)) {
            curr = i;
            _moveToPosDisp.Cancel();
            _moveToPosDisp = StartRoutine(MoveToPos(step * static_cast<float>(i)));
            return;
        }
}

engine::Routine ScrollCars::MoveToPos(float target) {
    float start = NormalizePos();
    float t = 0;
    while (t < _secMoveToPos) {
        float f = std::clamp(t / _secMoveToPos, 0.0f, 1.0f);
        SetNormalizePos(start + f * (target - start));
        co_await engine::NextFrame{};
        t += engine::Time::DeltaTime();
    }
    // The loop ends before reaching the full share, so the exact target is set here. A duration of
    // 0 skips the loop and jumps straight to it.
    SetNormalizePos(target);
    SetState(state::stop);
}

// Jumps without a glide. Car numbers count from 0 with 4 to a page: car 9 is on page 2, which with
// 5 pages lies at 0.5.
void ScrollCars::MoveToCarSelectedPage(int carNumber) {
    _moveToPosDisp.Cancel();
    curr = carNumber / 4;
    float step = _countFrame < 2 ? 0.0f : 1.0f / static_cast<float>(_countFrame - 1);
    SetNormalizePos(static_cast<float>(carNumber / 4) * step);
    SetState(state::stop);
}
