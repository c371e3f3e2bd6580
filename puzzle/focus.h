#pragma once
// The focus model of a puzzle item: the part the child touched last is focused; at most one
// part is focused at a time.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/input/pointer_events.h"

namespace Focused {

class FocusObject : public engine::Component, public engine::PointerDownHandler {
public:
    bool _enable = true;
    bool _focused = false;
    engine::Event<FocusObject*, bool> OnSetFocus;

    const char* TypeName() const override { return "FocusObject"; }
    void Fields(engine::FieldVisitor& v) override;

    bool Enable() const { return _enable; }
    // Switching a focused object off takes its focus away first.
    void SetEnable(bool value);
    bool IsFocused() const { return _focused; }
    void SetIsFocused(bool value);
    void OnPointerDown(engine::PointerEventData& e) override;
};

class FocusController : public engine::Component {
public:
    engine::Ref<FocusObject> _currFocused;
    engine::Event<FocusObject*, bool> OnChangeFocus;

    const char* TypeName() const override { return "FocusController"; }
    void Ini(const std::vector<FocusObject*>& focusItems);
    void ChangeFocus(FocusObject* sender, bool focused);
};

}  // namespace Focused
