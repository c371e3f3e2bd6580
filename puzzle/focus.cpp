/*
 * Keeps focus exclusive: each item reports its own gain or loss, and the controller takes focus
 * from the previous holder before passing the news on.
 */
#include "puzzle/focus.h"

#include "engine/data/fields.h"

namespace Focused {

void FocusObject::Fields(engine::FieldVisitor& v) { engine::Field(v, "_enable", _enable); }

void FocusObject::SetEnable(bool value) {
    if (!value && _focused) {
        _focused = false;
        // _enable is written only after this event, so listeners still read Enable() as true here.
        OnSetFocus.Raise(this, false);
    }
    _enable = value;
}

void FocusObject::SetIsFocused(bool value) {
    if (_focused == value) return;
    _focused = value;
    OnSetFocus.Raise(this, value);
}

void FocusObject::OnPointerDown(engine::PointerEventData&) {
    if (!_enable || _focused) return;
    _focused = true;
    OnSetFocus.Raise(this, true);
}

void FocusController::Ini(const std::vector<FocusObject*>& focusItems) {
    for (FocusObject* f : focusItems)
        if (f) f->OnSetFocus += engine::Handler<&FocusController::ChangeFocus>(this);
}

void FocusController::ChangeFocus(FocusObject* sender, bool focused) {
    if (focused) {
        // The loss of the previous focus is reported first.
        FocusObject* previous = _currFocused.Get();
        // This call re-enters ChangeFocus with false for the previous holder, so its loss goes out
        // while _currFocused still names it.
        if (previous && previous != sender && previous->IsFocused()) previous->SetIsFocused(false);
        _currFocused = sender;
    }
    OnChangeFocus.Raise(sender, focused);
}

}  // namespace Focused
