/*
 * Blinks an object from one endless routine, beginning with the hidden phase.
 */
#include "effects/show_hide_anim.h"

#include "engine/data/fields.h"

void ShowHideAnim::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_obj", _obj);
    engine::Field(v, "_showSec", _showSec);
    engine::Field(v, "_hideSec", _hideSec);
}

void ShowHideAnim::Start() { StartRoutine(Blink()); }

engine::Routine ShowHideAnim::Blink() {
    for (;;) {
        // Looked up afresh after each wait, since the object may be destroyed in between; the loop
        // then just keeps waiting.
        if (engine::SceneObject* o = _obj.Get()) o->SetActive(false);
        co_await engine::Seconds{_hideSec};
        if (engine::SceneObject* o = _obj.Get()) o->SetActive(true);
        co_await engine::Seconds{_showSec};
    }
}
