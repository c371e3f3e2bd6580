/*
 * Shows a text handed over through Ini once the window exists, and destroys its own object when
 * either button is clicked.
 */
#include "windows/message_wnd.h"

#include "engine/core/scene_object.h"
#include "engine/data/fields.h"

void MessageWnd::Fields(engine::FieldVisitor& v) {
    CloseWindow::Fields(v);
    engine::Field(v, "_message", _message);
    engine::Field(v, "_closeBtn", _closeBtn);
    engine::Field(v, "_okBtn", _okBtn);
}

void MessageWnd::Awake() {
    WindowController::Registrate(this, typeWindow::neverMind);
    // Both buttons do the same, and a template may leave either out.
    for (auto* b : {_closeBtn.Get(), _okBtn.Get()})
        if (b) b->onClick += engine::Handler<&MessageWnd::Close>(this);
}

void MessageWnd::Ini(const std::string& massage) {
    if (engine::Text* t = _message.Get()) t->text = massage;
}

void MessageWnd::Close() { engine::Destroy(&GetSceneObject()); }
