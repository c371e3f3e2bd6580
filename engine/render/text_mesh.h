#pragma once
// Text standing in the world (a label over a part, a floating score): a renderer sorted with
// the sprites by sorting layer and order.
//
// Size: one em of the font is fontSize * characterSize / 10 local units (world units before
// the object's scale), so characterSize 0.1 at fontSize 40 gives letters 0.4 units high, about
// 22 pixels on a 720-pixel screen under a camera of orthographic size 6.4. fontSize 0 means
// kDefaultFontSize. The glyphs are rasterised at the whole number of pixels nearest to what one
// em covers on screen, and drawn one glyph pixel per screen pixel, so labels stay crisp (the em
// may come out up to half a pixel larger or smaller than the exact size).

#include <string>

#include "engine/render/renderer.h"
#include "engine/render/text_layout.h"

namespace engine {

class TextMesh final : public Renderer {
  public:
    static constexpr int kDefaultFontSize = 16;

    std::string text;
    float characterSize = 1;
    int fontSize = 0;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor anchor = TextAnchor::UpperLeft;      // the point of the block at the object's origin
    TextAlignment alignment = TextAlignment::Left;  // how lines line up with each other
    float lineSpacing = 1;
    bool richText = true;
    Color color = Color::White();

    const char* TypeName() const override { return "TextMesh"; }
    void Fields(FieldVisitor& v) override;
    void Draw(Batch& batch) override;

    // Local units per em.
    float EmSize() const;
    // The layout at the size it was last drawn at (before the first draw: the size it would
    // have under the main camera). Its pixels times LocalPerPixel() are local units.
    const TextLayout& Layout() const;
    float LocalPerPixel() const;
    // The block of lines in local units (the origin is the anchor point).
    Rect LocalBounds() const;

  private:
    const TextLayout& LayoutFor(float localPerPixel) const;
    float LocalPerPixelUnderMainCamera() const;

    mutable TextLayout _layout;
    mutable std::string _laidText;
    mutable TextSettings _laidSettings;
    mutable unsigned _laidFonts = 0;
    mutable bool _laidOut = false;
    mutable float _localPerPixel = 0;  // of the last layout
};

}  // namespace engine
