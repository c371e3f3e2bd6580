#pragma once
// The endless carousel of the menus: a horizontal strip of user-interface elements that wraps
// around, so whatever leaves one side comes in on the other. It follows the finger, glides
// after a fling, drifts on its own (with the device's tilt when the tilt option is on) and,
// when asked to, settles on the element nearest to its centre.
//
// Positions are the elements' local x inside the carousel's rectangle, in canvas units, with 0
// at the centre; the elements are expected to be anchored at that centre.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/rect_transform.h"
#include "engine/core/routine.h"
#include "engine/input/pointer_events.h"
#include "engine/ui/button.h"

class UnlimitedScroll : public engine::Component,
                        public engine::BeginDragHandler,
                        public engine::DragHandler,
                        public engine::EndDragHandler,
                        public engine::ScrollHandler {
public:
    enum class StateOfMove : int { NotMove = 0, Drag = 1, SlizeMove = 2, MoveToIndex = 3 };

    // The stored tilt option the drift reads; on only when it is 1, as the settings switch shows it.
    static constexpr const char* accelerationKey = "Axselerometr";

    // Raised after every move of the strip, with the displacement applied.
    engine::Event<engine::Vector3> OnMove;
    // ChangeState(stateBefore, stateNow, move).
    engine::Event<StateOfMove, StateOfMove, bool> OnChangeState;

    // Authored.
    float offsetElements = 0;
    float defaultSpeed = 0;
    float fadingPover = 0.9f;
    engine::Ref<engine::Button> rightButton;
    engine::Ref<engine::Button> leftButton;
    bool stayOnIndex = false;

    // Run-time state.
    float screenDelta = 0;  // the strip's total length: every width plus one gap per element
    bool drag = false;
    bool btnScroll = false;
    bool freez = false;
    engine::RoutineHandle _btnScrollCorout;
    float lastDragDelta = 0;  // glide velocity, canvas units per physics step
    StateOfMove state = StateOfMove::SlizeMove;
    std::vector<engine::Ref<engine::RectTransform>> childs;
    engine::Ref<engine::RectTransform> rectTransform;
    int MoveToIndex = 0;

    const char* TypeName() const override { return "UnlimitedScroll"; }
    void Fields(engine::FieldVisitor& v) override;
    void FixedUpdate() override;
    void OnDestroy() override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    // On desktop the mouse wheel steps the strip like the arrows: a step away from the user
    // (or a tilt to the left) brings the element on the left to the centre.
    void OnScroll(engine::PointerEventData& e) override;

    void Init(const std::vector<engine::RectTransform*>& elements);
    void SkipToImmediately(engine::RectTransform* frame);
    void SkipTo(engine::RectTransform* frame);
    void MoveToNext();
    void MoveToPrev();
    void MoveToSec(float sec, float dist);
    void Move(engine::Vector3 delta);
    void RemoveChild(engine::RectTransform* item);
    void RecalculatePos();

    engine::RectTransform* SelectedItem() const;
    std::vector<engine::RectTransform*> Childs() const;
    float OffsetElements() const { return offsetElements; }
    void SetOffsetElements(float value) { offsetElements = value; }
    bool IsFreez() const { return freez; }
    void SetIsFreez(bool value) { freez = value; }
    engine::RectTransform* RectTransform();

    // x reduced to [-W/2, W/2] for the strip's length W.
    float Wrap(float x) const;

private:
    int IndexOf(const engine::RectTransform* frame) const;
    // The element nearest the centre (on equal distance the later one), -1 when none.
    int NearestToCentre() const;
    float _wheel = 0;  // wheel steps not yet turned into moves
    float Width(size_t i) const;
    float PosX(size_t i) const;
    void SetPosX(size_t i, float x);
    float ComputeScreenDelta() const;
    void ShowButtons(bool show);
    void SetState(StateOfMove now, bool move);
    void StartSettling();
    engine::Routine Settle();
    engine::Routine Push(float sec, float dist);

    // One settling at a time: two would each pull their own element to the centre and hold
    // the strip still between them.
    engine::RoutineHandle _settleCorout;
};

// Tilt steering lives in the carousel itself; this component only marks a carousel in the
// scene data and does nothing of its own.
class AccelerationScroll : public engine::Component {
public:
    engine::Ref<UnlimitedScroll> _scroll;

    const char* TypeName() const override { return "AccelerationScroll"; }
    void Fields(engine::FieldVisitor& v) override;
};
