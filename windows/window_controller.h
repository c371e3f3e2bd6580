#pragma once
// Modal windows: every window derives from CloseWindow, registers itself once when it is
// created and closes by being destroyed. WindowController keeps the list of open windows and
// announces every opening and closing.
//
// A window opened over another covers it: the one beneath hides its `_panel` (the framed
// part of its template) while any newer window stands, and shows it again when the newer
// ones are gone. Both stay registered all along. To take part, a window's template names its
// panel under "_panel" and the window's Fields() calls CloseWindow::Fields(v); a window
// without a panel is left as it is.

#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace engine {
class Button;
}

enum class typeWindow : int { neverMind = 0, newItem = 1, lockAchive = 2 };

class CloseWindow : public engine::Component {
public:
    engine::Event<CloseWindow*> OnClose;
    // Hidden while another window stands over this one; none by default.
    engine::Ref<engine::SceneObject> _panel;

    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;
    // The window's own close button, which the keyboard's Escape presses; none by default.
    virtual engine::Button* CloseButton() const { return nullptr; }
};

class WindowController {
public:
    static inline std::vector<std::pair<typeWindow, engine::Ref<CloseWindow>>> listWindows;
    static inline engine::Event<typeWindow, CloseWindow*> OnOpen;
    static inline engine::Event<typeWindow, CloseWindow*> OnClose;

    static void Registrate(CloseWindow* window, typeWindow type);
    static bool CanOpenWindow();
    static void OnCloseWindow(CloseWindow* closeWindow);

private:
    // Only the newest window shows its panel.
    static void Restack();
};
