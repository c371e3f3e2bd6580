#pragma once
// Small text components: a text that steps through authored states, and a floating label
// that drifts away and fades out.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/text.h"

class TextAnimation : public engine::Component {
public:
    std::vector<std::string> _states;
    // The text element of the same object when not authored.
    engine::Ref<engine::Text> _targetText;
    int CurentIndex = 0;

    const char* TypeName() const override { return "TextAnimation"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    // Shows the next state, back to the first after the last.
    void SetNext();
};

class TextEffect : public engine::Component {
public:
    engine::Ref<engine::TextMesh> _textMesh;

    const char* TypeName() const override { return "TextEffect"; }
    void Start() override;
    // A floating label: shows `text` at (pos.x, pos.y, 0), moves it to pos + rotation (an
    // offset) over `timer` seconds while it fades, then destroys the object. Run it on this
    // component: effect->StartRoutine(effect->View(...)).
    engine::Routine View(engine::Vector3 pos, engine::Vector3 rotation, std::string text, float timer);
};
