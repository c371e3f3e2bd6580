#pragma once
// The keyboard in the windows (the settings, the parental gate, the parents' corner and its
// pages): the arrows and Tab move a glowing focus between the buttons of the window on top,
// Enter or Space presses the focused one (held, for a button that wants a hold), and the digit
// keys answer the parental gate. Escape stays the back key's. Nothing happens while no window
// is open, so a child's key mashing in the scenes does what it did before.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

class CloseWindow;

namespace app {

class WindowKeys : public engine::Component {
public:
    const char* TypeName() const override { return "WindowKeys"; }
    static void Ini();
    void Update() override;

    // The focused control (a Button or a HoldButton), or none.
    engine::Component* Focused() const { return _focus.Get(); }

private:
    std::vector<engine::Component*> Controls(CloseWindow& window) const;
    void Focus(engine::Component* c);
    void Move(int dx, int dy, bool next);

    engine::Ref<CloseWindow> _window;
    engine::Ref<engine::Component> _focus;
    engine::Ref<engine::SceneObject> _glow;
    engine::Ref<engine::Component> _holding;
};

}  // namespace app
