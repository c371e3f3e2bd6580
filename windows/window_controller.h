#pragma once
// Modal windows: every window derives from CloseWindow, registers itself once when it is
// created and closes by being destroyed. WindowController keeps the list of open windows and
// announces every opening and closing.

#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {
class Button;
}

enum class typeWindow : int { neverMind = 0, newItem = 1, lockAchive = 2 };

class CloseWindow : public engine::Component {
public:
    engine::Event<CloseWindow*> OnClose;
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
};
