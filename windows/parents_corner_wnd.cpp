/*
 * Runs the corner window and the row button that opens further pages over it. The window itself
 * handles just its close button and its registration. OpenWindowBtn creates a page from its
 * template on a click and remembers it in `_opened`, which blocks further clicks while that page
 * stands.
 */
#include "windows/parents_corner_wnd.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "windows/open_window.h"

void ParentsCornerWnd::Fields(engine::FieldVisitor& v) {
    CloseWindow::Fields(v);
    engine::Field(v, "_close", _close);
}

void ParentsCornerWnd::Start() {
    if (engine::Button* b = _close.Get()) b->onClick += engine::Handler<&ParentsCornerWnd::ClickClose>(this);
    WindowController::Registrate(this, typeWindow::neverMind);
}

void ParentsCornerWnd::OnDestroy() {
    if (engine::Button* b = _close.Get()) b->onClick -= engine::Handler<&ParentsCornerWnd::ClickClose>(this);
    // The override replaces the base version, so CloseWindow's own teardown has to be called
    // explicitly.
    CloseWindow::OnDestroy();
}

void ParentsCornerWnd::ClickClose() { engine::Destroy(&GetSceneObject()); }

void OpenWindowBtn::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_btn", _btn);
    engine::Field(v, "_windowPref", _windowPref);
}

void OpenWindowBtn::Awake() {
    if (engine::Button* b = _btn.Get()) b->onClick += engine::Handler<&OpenWindowBtn::Click>(this);
}

void OpenWindowBtn::OnDestroy() {
    if (engine::Button* b = _btn.Get()) b->onClick -= engine::Handler<&OpenWindowBtn::Click>(this);
}

void OpenWindowBtn::Click() {
    if (_opened) return;  // one page at a time, whatever a double tap does
    CloseWindow* wnd = OpenWindowOver<CloseWindow>(GetTransform(), _windowPref);
    if (!wnd) engine::Log::Error("A button of the parents' corner has no window to open");
    // After a failed opening this stays empty, so the next tap tries again.
    _opened = wnd;
}
