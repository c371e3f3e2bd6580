#pragma once
// Links inside a text: TextLink turns <a href='...'>label</a> markup into a coloured bold
// label and remembers where each label stands; ClickableText finds the character under a tap
// and tells its position in the text without markup, which is what TextLink compares.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/input/pointer_events.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"

class ClickableText : public engine::Component, public engine::PointerDownHandler {
public:
    engine::Ref<engine::Text> _text;
    engine::Ref<engine::CanvasScaler> _canvasScale;
    // Screen to layout scale: screen height over the scaler's reference height.
    engine::Vector2 deltaSize{1, 1};
    std::string _notRichtext;
    // The tapped character's position in the text without markup (in characters).
    engine::Event<int> ClickText;
    // Authoring aids only; the running game does not use them.
    engine::Vector2 _offset;
    bool _drowCicle = false;
    unsigned _deltaGeneration = 0;

    const char* TypeName() const override { return "ClickableText"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnPointerDown(engine::PointerEventData& e) override;

    engine::Vector2 GetDeltaSize() const;
    // Worked out again when the screen (and with it the canvas) has changed size since.
    void RefreshDeltaSize();
    // The index of the character quad under a screen point, or -1.
    int GetIndexOfClick(engine::Vector2 mousePos) const;
    // The word around quad `index` and the quad's character position in _notRichtext.
    std::pair<std::string, int> GetWordAtIndex(int index) const;

    // The text with every tag ("<...>") removed.
    static std::string StripTags(std::string_view text);
};

class TextLink : public engine::Component {
public:
    struct Link {
        int start = 0;
        int finish = 0;
        std::string url;
        void Fields(engine::FieldVisitor& v);
    };

    std::vector<Link> _links;
    engine::Ref<ClickableText> _clicable;

    const char* TypeName() const override { return "TextLink"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnDestroy() override;

    // The text with its link markup styled; fills _links with the labels' character positions
    // in the shown text.
    std::string ChangeStyle(std::string text);
    void OnClickText(int clickIndex);
};
