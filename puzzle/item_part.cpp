/*
 * Switches a part between sorting layers, which double as its place state, and between full size
 * and its start scale. The change to the start scale runs as a routine over frames, while the
 * return to full size is immediate.
 */
#include "puzzle/item_part.h"

#include "engine/core/time.h"
#include "engine/data/fields.h"
#include "puzzle/drag_parts.h"

void ItemPart::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_id", _id);
    engine::Field(v, "dragLayer", dragLayer);
    engine::Field(v, "startLayer", startLayer);
    engine::Field(v, "finishLayer", finishLayer);
    engine::Field(v, "defaultLayer", defaultLayer);
    engine::Field(v, "_sprite", _sprite);
    engine::Field(v, "_dragPart", _dragPart);
    engine::Field(v, "_focusObject", _focusObject);
}

void ItemPart::ToDragLayer() {
    if (auto* s = _sprite.Get()) s->SetSortingLayerName(dragLayer);
}
void ItemPart::ToStartLayer() {
    if (auto* s = _sprite.Get()) s->SetSortingLayerName(startLayer);
}
void ItemPart::ToFinishLayer() {
    if (auto* s = _sprite.Get()) s->SetSortingLayerName(finishLayer);
}
// Without a sprite the part counts as not finished.
bool ItemPart::IsFinish() const {
    auto* s = _sprite.Get();
    return s && s->SortingLayerName() == finishLayer;
}

void ItemPart::SetRealSize() {
    // Stops a running resize first, or its next frame would overwrite the full size.
    _scaleItem.Cancel();
    GetTransform().SetLocalScale({1, 1, 1});
}

void ItemPart::SetStartSize(float sec) {
    _scaleItem.Cancel();
    _scaleItem = StartRoutine(ScaleToStart(sec));
}

engine::Routine ItemPart::ScaleToStart(float sec) {
    float elapsed = 0;
    co_await engine::NextFrame{};
    for (;;) {
        elapsed += engine::Time::DeltaTime();
        // A zero or negative duration jumps straight to the end, with no division by zero. With
        // start scale 0.5 and 0.2 s, after 0.05 s f is 0.25 and the scale 0.875.
        float f = sec > 0 ? engine::Mathf::Clamp01(elapsed / sec) : 1.0f;
        engine::Vector2 s = engine::Vector2{1, 1} + (_startScale - engine::Vector2{1, 1}) * f;
        GetTransform().SetLocalScale({s.x, s.y, 0});
        if (!(elapsed < sec)) break;
        co_await engine::NextFrame{};
    }
    _scaleItem.Reset();
}

DragParts* ItemPart::DragPart() const { return _dragPart.Get(); }
