/*
 * Steps a text through a list of strings, and moves a fading label that destroys itself. SetNext
 * advances one state per call, while View is a routine that does one step per frame.
 */
#include "windows/text_animation.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/fields.h"

void TextAnimation::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_states", _states);
    engine::Field(v, "_targetText", _targetText);
    engine::Field(v, "CurentIndex", CurentIndex);
}

void TextAnimation::Awake() {
    if (!_targetText) _targetText = GetComponent<engine::Text>();
}

void TextAnimation::SetNext() {
    ++CurentIndex;
    // With three states, index 2 becomes 3 and wraps to 0; an empty list also resets to 0 and
    // returns before any lookup.
    if (CurentIndex >= static_cast<int>(_states.size()) || CurentIndex < 0) CurentIndex = 0;
    engine::Text* t = _targetText.Get();
    if (!t || _states.empty()) return;
    t->text = _states[static_cast<size_t>(CurentIndex)];
}

void TextEffect::Start() {
    _textMesh = GetComponent<engine::TextMesh>();
    if (engine::TextMesh* m = _textMesh.Get()) m->sortingLayerName = "Effects";
}

engine::Routine TextEffect::View(engine::Vector3 pos, engine::Vector3 rotation, std::string text, float timer) {
    engine::Transform& tr = GetTransform();
    const engine::Vector3 from{pos.x, pos.y, 0};
    const engine::Vector3 to = pos + rotation;
    tr.SetPosition(from);
    // View may run before Start has filled the reference.
    if (!_textMesh) _textMesh = GetComponent<engine::TextMesh>();
    if (engine::TextMesh* m = _textMesh.Get()) m->text = text;
    // A timer of zero or less skips the loop, so k never divides by zero.
    for (float t = 0; t < timer; t += engine::Time::DeltaTime()) {
        const float k = t / timer;
        tr.SetPosition(from + (to - from) * k);
        // Alpha follows a quarter cosine: 1 at k = 0, about 0.71 halfway, near 0 at the end.
        if (engine::TextMesh* m = _textMesh.Get()) m->color.a = std::cos(k * engine::Mathf::PI / 2);
        co_await engine::NextFrame{};
    }
    tr.SetPosition(to);
    engine::Destroy(&GetSceneObject());
}
