/*
 * Moves a puzzle part with the pointer, and snaps or flies it to a finish zone or back to its
 * start. The pointer handlers keep _inDrag and raise an event for each step, while DragParts picks
 * the nearest unlocked zone and locks it for the part. Ini has to supply the start, the zones and
 * the distance before the moves are used. Flight does the timed movement and gives way as soon as
 * _inDrag is set.
 */
#include "puzzle/drag_parts.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/data/fields.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "puzzle/part_zone.h"

namespace Interaction {

engine::Vector3 DragAndDrop::Pos(const engine::PointerEventData& e) {
    // The finger that holds the part (the event system follows one finger at a time).
    const engine::Vector2 screen = e.position;
    engine::Camera* cam = engine::Camera::Main();
    // Without a main camera, screen coordinates serve as world coordinates.
    if (!cam) return {screen.x, screen.y, 0};
    return cam->ScreenToWorldPoint({screen.x, screen.y, 0});
}

void DragAndDrop::OnPointerDown(engine::PointerEventData& e) {
    if (_inDrag) return;
    _inDrag = true;
    engine::Vector3 finger = Pos(e);
    engine::Vector3 p = GetTransform().Position();
    // Keeps the part from jumping to the finger: a part at (5, 2) pressed at (4, 2) gets offset
    // (1, 0), so a finger at (6, 3) puts it at (7, 3).
    _offset = {p.x - finger.x, p.y - finger.y};
    OnPointerDownObj.Raise(this);
}

void DragAndDrop::OnBeginDrag(engine::PointerEventData&) {}

void DragAndDrop::OnDrag(engine::PointerEventData& e) {
    if (!_inDrag) return;
    engine::Vector3 finger = Pos(e);
    engine::Vector3 p = GetTransform().Position();
    GetTransform().SetPosition({finger.x + _offset.x, finger.y + _offset.y, p.z});
    OnDragObj.Raise(this);
}

void DragAndDrop::OnEndDrag(engine::PointerEventData&) {
    _inDrag = false;
    OnEndDragObj.Raise(this);
}

void DragAndDrop::OnPointerUp(engine::PointerEventData&) {
    _inDrag = false;
    OnPointerUpObj.Raise(this);
}

}  // namespace Interaction

void DragParts::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_secMove", _secMove);
    engine::Field(v, "defaultLayer", defaultLayer);
}

void DragParts::Ini(engine::Vector2 startPart, std::vector<FinishPartZone*> endPart, float minDist) {
    _startPart = startPart;
    _endPart.assign(endPart.begin(), endPart.end());
    _minDist = minDist;
}

// Has no distance limit; _minDist is applied only in CheckAtFinishPos. Of two equally near zones
// the earlier in _endPart wins, and null means no zone is free.
FinishPartZone* DragParts::NearFinish(engine::Vector2 pos) const {
    FinishPartZone* best = nullptr;
    float bestDist = 0;
    for (const auto& r : _endPart) {
        FinishPartZone* z = r.Get();
        if (!z || z->IsLocked()) continue;
        float d = engine::Vector2::Distance(pos, z->GetTransform().Position().XY());
        if (!best || d < bestDist) {
            best = z;
            bestDist = d;
        }
    }
    return best;
}

bool DragParts::CheckAtFinishPos() const {
    engine::Vector2 p = GetTransform().Position().XY();
    for (const auto& r : _endPart) {
        FinishPartZone* z = r.Get();
        if (z && !z->IsLocked() && engine::Vector2::Distance(p, z->GetTransform().Position().XY()) < _minDist)
            return true;
    }
    return false;
}

void DragParts::SetAtFinish(engine::Vector2 pos) {
    FinishPartZone* z = NearFinish(pos);
    if (!z) return;
    z->SetIsLocked(true);
    engine::Vector3 p = GetTransform().Position();
    engine::Vector3 t = z->GetTransform().Position();
    // The part keeps its own z, so snapping does not change its depth.
    GetTransform().SetPosition({t.x, t.y, p.z});
    SetEnabled(false);
}

void DragParts::MoveToStart() {
    // The old flight must end first, or two routines would write the position in turn.
    moveCorout.Cancel();
    moveCorout = StartRoutine(Flight(_startPart));
}

void DragParts::MoveToFinish(engine::Vector2 nearPos) {
    // Cancelled before the search, so with no free zone the part stays where the old flight left
    // it.
    moveCorout.Cancel();
    FinishPartZone* z = NearFinish(nearPos);
    if (!z) return;
    moveCorout = StartRoutine(Flight(z->GetTransform().Position().XY()));
    SetEnabled(false);
    // Locked at take-off, not on landing, so another part searching meanwhile cannot be given the
    // same zone.
    z->SetIsLocked(true);
}

engine::Routine DragParts::Flight(engine::Vector2 target) {
    engine::Vector2 start = GetTransform().Position().XY();
    float elapsed = 0;
    for (;;) {
        // Tested before time is added, so the part stands on the target for a frame before
        // OnEndMove. With _secMove 0.5 and frames of 0.2, f runs 0.4, 0.8, 1 and the event comes
        // on the next pass.
        if (elapsed > _secMove) {
            // Reset before raising: a handler may start a new flight, and a later reset would drop
            // that flight's handle.
            moveCorout.Reset();
            OnEndMove.Raise(this);
            co_return;
        }
        if (_inDrag) {
            // Picked up again: the flight ends quietly.
            moveCorout.Reset();
            co_return;
        }
        elapsed += engine::Time::DeltaTime();
        // A zero or negative duration would break the division, so f is then 1 and the part jumps
        // straight to the target.
        float f = _secMove > 0 ? engine::Mathf::Clamp01(elapsed / _secMove) : 1.0f;
        engine::Vector2 p = start + (target - start) * f;
        // z is read afresh each frame, so a depth change made during the flight is kept.
        GetTransform().SetPosition({p.x, p.y, GetTransform().Position().z});
        co_await engine::NextFrame{};
    }
}
