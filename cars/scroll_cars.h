/*
 * A page swiper driven by drag events and a per-frame check. Call Ini first, then
 * MoveToCarSelectedPage to open on a given car; listeners follow later changes through
 * OnChangeState.
 */
#pragma once
// The garage's swipe: wraps the horizontal scroll view and snaps a released swipe to the
// nearest page.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/input/pointer_events.h"
#include "engine/ui/scroll_view.h"

class ScrollCars : public engine::Component,
                   public engine::BeginDragHandler,
                   public engine::DragHandler,
                   public engine::EndDragHandler {
public:
    // dumping is the free run after release, before a page is chosen; moveToPos is the glide to
    // that page.
    enum class state { stop = 0, dragging = 1, dumping = 2, moveToPos = 3 };

    // Static, so the page index outlives this component and is shared by all instances.
    static inline int curr = 0;
    engine::Ref<engine::ScrollView> _scroll;
    float _minVelocity = 100;
    float _secMoveToPos = 1;
    // Carries the old state, then the new one; setting the same state again raises nothing.
    engine::Event<state, state> OnChangeState;
    state _currState = state::stop;
    float _widthFrame = 0;
    int _countFrame = 0;
    engine::RoutineHandle _moveToPosDisp;
    bool _isDragging = false;
    // Scroll position at the last Update spent in dumping, used to notice that the content has
    // stopped.
    float prevPos = 0;

    const char* TypeName() const override { return "ScrollCars"; }
    void Fields(engine::FieldVisitor& v) override;
    void Update() override;

    void Ini(float widthFrame, int countFrame);
    float NormalizePos() const;
    state State() const { return _currState; }
    void SetState(state s);
    void MoveToNearPos();
    void MoveToCarSelectedPage(int carNumber);

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

private:
    void SetNormalizePos(float p);
    engine::Routine MoveToPos(float target);
};
