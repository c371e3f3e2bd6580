#include "windows/window_controller.h"

void CloseWindow::OnDestroy() {
    if (!OnClose.Empty()) OnClose.Raise(this);
}

void WindowController::Registrate(CloseWindow* window, typeWindow type) {
    if (!window) return;
    // Handlers see the state before this window: CanOpenWindow() is still true for the first.
    OnOpen.Raise(type, window);
    listWindows.emplace_back(type, window);
    window->OnClose += engine::Event<CloseWindow*>::Handler(&WindowController::OnCloseWindow);
}

bool WindowController::CanOpenWindow() { return listWindows.empty(); }

void WindowController::OnCloseWindow(CloseWindow* closeWindow) {
    for (auto it = listWindows.begin(); it != listWindows.end(); ++it) {
        if (it->second.Get() != closeWindow) continue;
        typeWindow type = it->first;
        listWindows.erase(it);
        // The list already reflects the close.
        OnClose.Raise(type, closeWindow);
        return;
    }
}
