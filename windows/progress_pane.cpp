/*
 * Drives a loading bar by resizing its mask, and shows or hides the pane at once or after a delay.
 */
#include "windows/progress_pane.h"

#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/data/fields.h"

void ProgressPane::Fields(engine::FieldVisitor& v) { engine::Field(v, "_mask", _mask); }

void ProgressPane::Awake() {
    engine::RectTransform* mask = _mask.Get();
    if (!mask) return;
    // The authored height is the full bar, so it must be read before the mask is collapsed to 0.
    _height = mask->Size().y;
    mask->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, 0);
}

// `percent` is a fraction and isn't clamped: with a height of 200, 0.25 gives 50.
void ProgressPane::Percent(float percent) {
    if (engine::RectTransform* mask = _mask.Get())
        mask->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, _height * percent);
}

// The pane covers the scene while it shows.
void ProgressPane::SetShown(bool val) {
    GetSceneObject().SetActive(val);
    engine::Scenes::SetCovered(val);
}

void ProgressPane::Show(bool val) { SetShown(val); }

void ProgressPane::Show(bool val, float delaySec) {
    // A newer delayed request replaces the one still waiting.
    _delayClose.Cancel();
    _delayClose = StartRoutine(DelayedShow(val, delaySec));
}

engine::Routine ProgressPane::DelayedShow(bool val, float delaySec) {
    co_await engine::Seconds{delaySec};
    SetShown(val);
}
