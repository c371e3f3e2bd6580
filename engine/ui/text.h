#pragma once
// Text of the user interface: a graphic that lays its (rich) text out in its rectangle and
// draws one quad per visible character from the glyph atlas of its font size.
//
// Sizes are in canvas units; the layout is made in generator pixels (canvas units times the
// canvas scale factor), with the font rasterised at fontSize times that factor, so text is
// crisp at every window size. Vertices() gives the character quads in those pixels: a script
// divides them by the scale factor (screen height / reference height for a height-matched
// scaler) to get back to canvas units.

#include <string>
#include <vector>

#include "engine/data/field_visitor.h"
#include "engine/render/text_layout.h"
#include "engine/ui/graphic.h"

namespace engine {

class Text final : public Graphic {
  public:
    enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };

    std::string text;
    int fontSize = 14;  // canvas units per em
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1;
    bool richText = true;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;

    const char* TypeName() const override { return "Text"; }
    void Fields(FieldVisitor& v) override;
    void Draw(Batch& batch) override;

    // Generator pixels per local unit: the scale factor of the canvas (1 without a canvas).
    float PixelsPerUnit() const;
    // The layout for the current text, sizes, rectangle and canvas scale; redone only when
    // one of them changed since the last call.
    const TextLayout& Layout() const;
    // Four vertices per visible character, ordered as the characters of PlainText(); corners
    // top-left, top-right, bottom-right, bottom-left; positions in generator pixels relative
    // to the pivot, y up. Colours are the drawn ones (tag colours, the colour, a button's tint).
    std::vector<TextVertex> Vertices() const;
    // The text without its markup.
    const std::string& PlainText() const { return Layout().PlainText(); }

  private:
    TextSettings CurrentSettings() const;

    mutable TextLayout _layout;
    mutable std::string _laidText;
    mutable TextSettings _laidSettings;
    mutable unsigned _laidFonts = 0;
    mutable bool _laidOut = false;
};

// Registers Text and TextMesh with the component registry.
void RegisterTextComponents();

}  // namespace engine

ENGINE_ENUM_RANGE(engine::Text::HorizontalWrapMode, Wrap, Overflow);
ENGINE_ENUM_RANGE(engine::TextAnchor, UpperLeft, LowerRight);
ENGINE_ENUM_RANGE(engine::TextAlignment, Left, Right);
ENGINE_ENUM_RANGE(engine::FontStyle, Normal, Bold);
