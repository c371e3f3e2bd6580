#pragma once
// Rich text and its layout, shared by the user-interface Text and the world TextMesh.
//
// Markup: <b>…</b> and <color=#RRGGBB>, <color=#RRGGBBAA> or <color=name>…</color>, nestable.
// A tag counts as markup only when it is well formed and closed by its partner; anything else
// (an unknown tag, a malformed colour, a closing tag with no opening one, an opening tag never
// closed) is shown as the characters it is made of, as someone who typed it would expect.
// Tags of different kinds may cross: each kind is matched on its own.
//
// Layout works in "generator pixels": the em of the font is `pixelSize` of them, y grows
// upwards, and the origin is the one of the area the text is laid out in (for a Text, its
// RectTransform's pivot; positions are local coordinates times the canvas scale factor).
//
// Right-to-left: every laid-out line is turned into visual order with BidiToVisual (markup is
// stripped first, so tags never take part in the reordering). Characters keep their markup
// through the reordering: a letter that was red in the markup is drawn red wherever it lands,
// and its quad keeps the index of the character in the markup-free text. Lines are broken in
// logical order (measured with the unshaped letters) before they are reordered. Alignment is
// as authored: a right-to-left line is not right-aligned by itself.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/render/font.h"

namespace engine {

class Batch;

// Where the text sits in its area: vertical (upper, middle, lower) by horizontal.
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
// How the lines of a block line up with each other.
enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

struct CharStyle {
    bool bold = false;
    bool hasColor = false;
    Color color;  // when hasColor
    bool operator==(const CharStyle&) const = default;
};

struct RichText {
    std::string plain;              // the text without markup, UTF-8
    std::u32string chars;           // the same as code points
    std::vector<CharStyle> styles;  // one per code point
};

// With rich = false every character is text. Invalid UTF-8 reads as U+FFFD.
RichText ParseRichText(std::string_view markup, bool rich = true);
// A colour value of a colour tag: "#RRGGBB", "#RRGGBBAA" or a colour name ("red", "lime", ...).
bool ParseTagColor(std::string_view value, Color& out);

std::u32string DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(std::u32string_view text);

// A line in visual order, and for each of its positions the index of the logical character
// drawn there. Arabic comes back shaped and mirrored characters mirrored, as fribidi gives it.
struct VisualLine {
    std::u32string glyphs;
    std::vector<int> logical;
};
VisualLine ToVisualOrder(std::u32string_view logicalLine);

struct TextSettings {
    float pixelSize = 14;  // the em, in generator pixels (rounded to whole pixels)
    FontStyle style = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1;
    bool richText = true;
    bool wrap = false;  // break lines at the area's width (words first, long words anywhere)
    Rect area;          // generator pixels, y up; lines are aligned inside it
    // Instead of an area: the block is as large as its text and placed so that this point of
    // it lies at the origin; lines line up inside it by `alignment`'s horizontal part.
    bool anchorBlock = false;
    TextAnchor blockAnchor = TextAnchor::UpperLeft;
    bool operator==(const TextSettings&) const = default;
};

// One corner of a character quad.
struct TextVertex {
    Vector2 position;  // generator pixels
    Color color;
    Vector2 uv;  // in the atlas texture, (0, 0) at its top-left corner
};

class TextLayout {
  public:
    struct Quad {
        // Top-left, top-right, bottom-right, bottom-left (generator pixels, y up).
        Vector2 corners[4];
        int charIndex = 0;  // code point index in PlainText()
        int line = 0;
        CharStyle style;
        bool boldFace = false;  // drawn from the bold face's atlas
        int atlasX = 0, atlasY = 0, atlasWidth = 0, atlasHeight = 0;
    };
    struct Line {
        int firstChar = 0;  // code point index in PlainText()
        int charCount = 0;  // including the break and spaces that end it
        float x = 0;        // left end of its visible extent
        float baseline = 0;
        float width = 0;  // without trailing spaces
    };

    void Build(std::string_view text, const TextSettings& settings);
    void Clear();

    const std::string& PlainText() const { return _rich.plain; }
    const RichText& Rich() const { return _rich; }
    // One quad per visible character (whitespace, controls and markup have none), ordered by
    // the character's index in PlainText().
    const std::vector<Quad>& Quads() const { return _quads; }
    const std::vector<Line>& Lines() const { return _lines; }
    // Four vertices per quad, in the quads' order, each quad's corners top-left, top-right,
    // bottom-right, bottom-left. `color` is the text's colour, `tint` multiplies everything
    // (a button's state); characters in a colour tag take the tag's colour instead of `color`,
    // with its alpha times the alpha of `color`, so fading the text fades them too.
    std::vector<TextVertex> Vertices(Color color, Color tint = Color::White()) const;
    static Color CharColor(const CharStyle& style, Color color, Color tint);

    // The whole block (widest line by all lines), generator pixels.
    Rect BlockRect() const { return _block; }
    // False when no font could be opened (nothing is drawn).
    bool HasFont() const { return _regular || _bold; }
    int FacePixelSize() const { return _pixelSize; }

    // Draws the quads: generator pixels times localPerPixel are local units of `local`. When
    // the mapping is one device pixel per generator pixel, the text is moved by less than a
    // pixel so that glyphs land on whole pixels and stay crisp.
    void Draw(Batch& batch, const Affine2D& local, float localPerPixel, Color color,
              Color tint = Color::White()) const;

  private:
    const std::shared_ptr<FontFace>& FaceFor(bool bold) const;

    RichText _rich;
    std::vector<Quad> _quads;
    std::vector<Line> _lines;
    Rect _block;
    std::shared_ptr<FontFace> _regular, _bold;
    int _pixelSize = 0;
};

}  // namespace engine
