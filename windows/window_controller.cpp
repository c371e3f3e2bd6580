/*
 * Keeps the open windows in one shared list, oldest first, and shows the panel of the last one.
 * Registrate subscribes to the window's OnClose, which the window raises from OnDestroy, so
 * destroying it leads back to OnCloseWindow and removes its entry.
 */
#include "windows/window_controller.h"

#include "engine/core/scene_object.h"
#include "engine/data/fields.h"

void CloseWindow::Fields(engine::FieldVisitor& v) { engine::Field(v, "_panel", _panel); }

void CloseWindow::OnDestroy() {
    if (!OnClose.Empty()) OnClose.Raise(this);
}

void WindowController::Registrate(CloseWindow* window, typeWindow type) {
    if (!window) return;
    // Handlers see the state before this window: CanOpenWindow() is still true for the first.
    OnOpen.Raise(type, window);
    listWindows.emplace_back(type, window);
    Restack();
    window->OnClose += engine::Event<CloseWindow*>::Handler(&WindowController::OnCloseWindow);
}

bool WindowController::CanOpenWindow() { return listWindows.empty(); }

void WindowController::OnCloseWindow(CloseWindow* closeWindow) {
    for (auto it = listWindows.begin(); it != listWindows.end(); ++it) {
        if (it->second.Get() != closeWindow) continue;
        // Copied out first, because erase invalidates `it`; the return below also keeps the loop
        // from using it again.
        typeWindow type = it->first;
        listWindows.erase(it);
        Restack();
        // The list already reflects the close.
        OnClose.Raise(type, closeWindow);
        return;
    }
}

void WindowController::Restack() {
    for (size_t i = 0; i < listWindows.size(); ++i) {
        CloseWindow* w = listWindows[i].second.Get();
        if (!w) continue;
        // With three entries only i = 2 is active; once that one is erased, i = 1 becomes the last
        // and its panel returns.
        if (engine::SceneObject* panel = w->_panel.Get()) panel->SetActive(i + 1 == listWindows.size());
    }
}
