/*
 * Turns pointer events on an object into drag notifications that go out through events shared by
 * the whole process, and adds a puzzle part that can fly to a place by itself. The base class
 * holds the drag state, while the derived one holds the start position, the candidate outlines and
 * the routine of the flight. A flight is reported separately, through an event that belongs to the
 * part.
 */
#pragma once
// Dragging: a generic drag component, and the part's drag-and-flight component.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/input/pointer_events.h"

class FinishPartZone;

namespace Interaction {

class DragAndDrop : public engine::Component,
                    public engine::PointerDownHandler,
                    public engine::BeginDragHandler,
                    public engine::DragHandler,
                    public engine::EndDragHandler,
                    public engine::PointerUpHandler {
public:
    // These four are static, so one subscription hears about every draggable object and the
    // argument tells which one it was. They outlive any scene, so a listener has to detach itself
    // before it is destroyed.
    static inline engine::Event<DragAndDrop*> OnPointerDownObj;
    static inline engine::Event<DragAndDrop*> OnDragObj;
    static inline engine::Event<DragAndDrop*> OnPointerUpObj;
    static inline engine::Event<DragAndDrop*> OnEndDragObj;

    bool _inDrag = false;
    engine::Vector2 _offset;

    const char* TypeName() const override { return "DragAndDrop"; }
    // The position of the finger of the event, in world units through the main camera.
    static engine::Vector3 Pos(const engine::PointerEventData& e);
    bool IsDrag() const { return _inDrag; }

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
};

}  // namespace Interaction

class DragParts : public Interaction::DragAndDrop {
public:
    float _secMove = 2;
    engine::Vector2 _startPart;
    std::vector<engine::Ref<FinishPartZone>> _endPart;
    float _minDist = 0.2f;
    std::string defaultLayer;
    engine::RoutineHandle moveCorout;
    // Unlike the static drag events, this one belongs to a single part, so it must be subscribed
    // to for each part.
    engine::Event<DragParts*> OnEndMove;

    const char* TypeName() const override { return "DragParts"; }
    void Fields(engine::FieldVisitor& v) override;

    void Ini(engine::Vector2 startPart, std::vector<FinishPartZone*> endPart, float minDist);
    float SecMove() const { return _secMove; }
    // The nearest unlocked outline of this part's kind; the earlier one on equal distances.
    FinishPartZone* NearFinish(engine::Vector2 pos) const;
    bool CheckAtFinishPos() const;
    void SetAtFinish(engine::Vector2 pos);
    void MoveToStart();
    void MoveToFinish(engine::Vector2 nearPos);

private:
    // The target is taken by value, so the routine keeps its own copy for as long as it is
    // suspended.
    engine::Routine Flight(engine::Vector2 target);
};
