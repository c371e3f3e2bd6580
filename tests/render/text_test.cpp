/*
 * Checks text at each stage from markup to pixels. ParseRichText gives the plain characters with
 * one style for each, TextLayout::Build arranges them into lines and glyph quads using faces from
 * the Fonts cache, and Text and TextMesh feed their own fields through that layout before drawing.
 * The early tests compare layout results with numbers worked out from the face metrics; the last
 * ones render a frame and count coloured pixels. Layout coordinates have y pointing up, while
 * atlas and screen pixels count rows downwards. Font sources and cached faces are static state
 * shared by the tests, so a test that swaps the sources replaces them again at its end.
 */
#include <algorithm>
#include <filesystem>
#include <set>

#include <unistd.h>

#include "engine/core/log.h"
#include "engine/data/component_registry.h"
#include "engine/data/template.h"
#include "engine/render/font.h"
#include "engine/render/text_layout.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "render_fixture.h"

using namespace engine;
using rendertest::Headless;

namespace {

// The font tests need DejaVuSans.ttf and DejaVuSans-Bold.ttf in this folder: one searches it as
// the fallback, another copies the regular file out of it.
constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

// Styles of a parsed text in a compact form: '.' plain, 'b' bold; a colour tag shows as
// 'r', 'g' or 'c' (red, green, another colour), upper case when bold too.
std::string StyleCodes(const RichText& t) {
    // The result has one letter per entry of t.styles, so its length also shows how many
    // characters the parser kept. Only pure red and pure green get letters of their own, and alpha
    // is ignored, so #00ff00ff and lime both give 'g'.
    std::string s;
    for (const CharStyle& st : t.styles) {
        char c = '.';
        if (st.hasColor) {
            Color k = st.color;
            c = k.R8() == 255 && k.G8() == 0 && k.B8() == 0   ? 'r'
                : k.R8() == 0 && k.G8() == 255 && k.B8() == 0 ? 'g'
                                                              : 'c';
            // The offset moves a lower-case letter to its capital, so bold red 'r' becomes 'R'.
            // Bold without a colour takes the other branch and gives 'b'.
            if (st.bold) c = static_cast<char>(c - 'a' + 'A');
        } else if (st.bold) {
            c = 'b';
        }
        s += c;
    }
    return s;
}

TEST(RichText, TagsBecomeStylesAndAnythingElseStaysText) {
    struct Case {
        const char* markup;
        const char* plain;
        const char* styles;
    };
    // In a crossed pair such as the fifth case, the first letter is inside both tags (bold green,
    // 'G') and the second only inside the colour ('g'). A closing tag takes the nearest open one
    // of its kind: in "<b><b>x</b>" the inner tag pairs up and the outer one stays as three plain
    // characters, hence "...b". When an opening tag is refused, its closing tag has no partner and
    // is shown too, which is why "<color=#12>x</color>" keeps all 20 characters.
    const Case cases[] = {
        {"a<b>b</b>c", "abc", ".b."},
        {"<color=#ff0000>r<b>R</b></color>", "rR", "rR"},
        {"<color=#FF0000>r<color=#00ff00ff>g</color>r</color>.", "rgr.", "rgr."},
        {"<color=red>x</color><color=lime>y</color>", "xy", "rg"},
        {"<b><color=#00ff00>g</b>G</color>", "gG", "Gg"},  // crossed kinds still pair up
        {"<b>bold <b>twice</b></b>", "bold twice", "bbbbbbbbbb"},
        // Malformed or unknown tags, and tags without a partner, are shown as typed.
        {"<color=#12>x</color>", "<color=#12>x</color>", "...................."},
        {"<color=#gg0000>x</color>", "<color=#gg0000>x</color>", "........................"},
        {"<i>x</i>", "<i>x</i>", "........"},
        {"a</b>", "a</b>", "....."},
        {"<b>x", "<b>x", "...."},
        {"<b><b>x</b>", "<b>x", "...b"},
        {"1 < 2 > 0", "1 < 2 > 0", "........."},
        {"<color=>x</color>", "<color=>x</color>", "................."},
        {"<color=#ff0000>open", "<color=#ff0000>open", "..................."},
    };
    for (const Case& c : cases) {
        RichText t = ParseRichText(c.markup);
        EXPECT_EQ(t.plain, c.plain) << c.markup;
        EXPECT_EQ(StyleCodes(t), c.styles) << c.markup;
        // Layout looks up a style by character index, so the two arrays must stay the same length
        // whatever the markup was.
        EXPECT_EQ(t.chars.size(), t.styles.size());
    }
}

TEST(RichText, ColoursReadSixAndEightDigitsAndNames) {
    // Six digits leave out alpha, which is then 0xff; eight digits carry it last, so 0x78 is the
    // alpha of the first letter. Hex digits may be in either case.
    RichText t =
        ParseRichText("<color=#12345678>a</color><color=#ABCDEF>b</color><color=orange>c</color>");
    ASSERT_EQ(t.styles.size(), 3u);
    EXPECT_EQ(t.styles[0].color, Color::FromBytes(0x12, 0x34, 0x56, 0x78));
    EXPECT_EQ(t.styles[1].color, Color::FromBytes(0xab, 0xcd, 0xef, 0xff));
    EXPECT_EQ(t.styles[2].color, Color::FromBytes(0xff, 0xa5, 0x00, 0xff));
}

TEST(RichText, PlainModeAndBrokenUtf8) {
    EXPECT_EQ(ParseRichText("<b>x</b>", false).plain, "<b>x</b>");
    // The literal is split in two because a hex escape takes every hex digit after it: "\xffb"
    // would be read as one escape and not as the byte ff followed by 'b'. Each undecodable byte
    // becomes its own U+FFFD, so the cut-off sequence e2 82 at the end gives two of them.
    RichText t = ParseRichText(
        "a\xff"
        "b\xe2\x82");
    EXPECT_EQ(t.chars, (std::u32string{U'a', 0xFFFD, U'b', 0xFFFD, 0xFFFD}));
    RichText cyr = ParseRichText("<b>Ж</b>ё");
    EXPECT_EQ(cyr.plain, "Жё");
    // Each Cyrillic letter takes two bytes in UTF-8, yet two styles come out for the four bytes:
    // styles go by character, not by byte.
    EXPECT_EQ(StyleCodes(cyr), "b.");
}

// --- Layout ------------------------------------------------------------------------------

TextSettings AreaSettings(float px, Rect area, TextAnchor a = TextAnchor::UpperLeft) {
    // The area is given as x, y, width, height with y at its bottom edge, so {0, -100, 400, 100}
    // puts the top at y = 0 and the lines run down into negative y.
    TextSettings s;
    s.pixelSize = px;
    s.area = area;
    s.alignment = a;
    return s;
}

TEST(TextLayout, CharacterQuadsAreOrderedByCharacterWithPinnedCorners) {
    TextLayout l;
    l.Build("Hi <b>th</b>e", AreaSettings(20, {0, -100, 400, 100}));
    ASSERT_TRUE(l.HasFont());
    EXPECT_EQ(l.PlainText(), "Hi the");
    const auto& q = l.Quads();
    // Character indices count the plain text "Hi the", spaces included, so the space at index 2
    // leaves a gap between 1 and 3 in the order checked below.
    ASSERT_EQ(q.size(), 5u);  // no quad for the space, none for the markup
    std::vector<int> order;
    for (auto& x : q) order.push_back(x.charIndex);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 3, 4, 5}));

    // The corners come from the face's metrics: pen on the baseline, bearings applied.
    auto reg = Fonts::Get(FontStyle::Normal, 20);
    auto bold = Fonts::Get(FontStyle::Bold, 20);
    const float baseline = -static_cast<float>(reg->Ascent());  // the area's top is y = 0
    float pen = 0;
    struct Expect {
        // The face pointers are borrowed from reg and bold, which must stay alive while seq is
        // used.
        char32_t ch;
        FontFace* face;
    };
    const Expect seq[] = {{U'H', reg.get()},  {U'i', reg.get()},  {U' ', reg.get()},
                          {U't', bold.get()}, {U'h', bold.get()}, {U'e', reg.get()}};
    size_t qi = 0;
    for (size_t i = 0; i < std::size(seq); ++i) {
        const Expect& e = seq[i];
        // Kerning applies only between neighbours set in the same face. The pairs space to 't' and
        // 'h' to 'e' cross between regular and bold, so they add nothing; adding it there would
        // shift each later corner away from the layout's.
        if (i > 0 && seq[i - 1].face == e.face)
            pen += static_cast<float>(e.face->Kerning(seq[i - 1].ch, e.ch));
        const GlyphInfo& g = e.face->Glyph(e.ch);
        if (e.ch != U' ') {
            const auto& c = q[qi++].corners;
            const float x0 = pen + g.left, x1 = x0 + g.width, y1 = baseline + g.top,
                        y0 = y1 - g.height;
            EXPECT_EQ(c[0], Vector2(x0, y1)) << "top-left of " << i;
            EXPECT_EQ(c[1], Vector2(x1, y1)) << "top-right of " << i;
            EXPECT_EQ(c[2], Vector2(x1, y0)) << "bottom-right of " << i;
            EXPECT_EQ(c[3], Vector2(x0, y0)) << "bottom-left of " << i;
        }
        // The pen moves on for the space as well, though it has no quad; qi advances only with
        // visible glyphs, which keeps it in step with the quads while i follows the characters.
        pen += static_cast<float>(g.advance);
    }
    EXPECT_TRUE(q[2].boldFace && q[3].boldFace && !q[4].boldFace);

    // Vertices: four per quad, in the same corner order, with atlas coordinates.
    auto v = l.Vertices(Color::White());
    // Five quads of four corners give 20 vertices, so vertex 4 is the top-left corner of the
    // second quad and vertex 6 its bottom-right one.
    ASSERT_EQ(v.size(), 20u);
    EXPECT_EQ(v[4].position, q[1].corners[0]);
    EXPECT_EQ(v[6].position, q[1].corners[2]);
    EXPECT_LT(v[0].uv.x, v[1].uv.x);  // left to right in the atlas
    // Position y falls from the top-right to the bottom-right corner while the atlas coordinate
    // rises, since atlas rows count downwards. Flipping only one of the two would draw the glyphs
    // upside down.
    EXPECT_LT(v[1].uv.y, v[2].uv.y);  // top to bottom in the atlas
}

TEST(TextLayout, LinesStackDownwardsBySpacing) {
    TextLayout a, b;
    a.Build("ab\ncd", AreaSettings(20, {0, -200, 400, 200}));
    TextSettings wide = AreaSettings(20, {0, -200, 400, 200});
    wide.lineSpacing = 2;
    b.Build("ab\ncd", wide);
    ASSERT_EQ(a.Lines().size(), 2u);
    ASSERT_EQ(a.Quads().size(), 4u);
    // Line spacing multiplies the face's own line skip, so a spacing of 2 puts the baselines
    // exactly two skips apart.
    const int skip = Fonts::Get(FontStyle::Normal, 20)->LineSkip();
    EXPECT_FLOAT_EQ(a.Lines()[0].baseline - a.Lines()[1].baseline, static_cast<float>(skip));
    EXPECT_FLOAT_EQ(b.Lines()[0].baseline - b.Lines()[1].baseline, 2.0f * skip);
    // 'c' sits straight below 'a', one line lower.
    EXPECT_FLOAT_EQ(a.Quads()[0].corners[0].x, a.Quads()[2].corners[0].x);
    // Corner 0 is a quad's top-left and corner 3 its bottom-left, so this asks that the top of 'c'
    // lie below the bottom of 'a', not merely that its baseline be lower.
    EXPECT_LT(a.Quads()[2].corners[0].y, a.Quads()[0].corners[3].y);
    EXPECT_EQ(a.Quads()[2].charIndex, 3);  // the break is a character without a quad
    EXPECT_EQ(a.Quads()[2].line, 1);
}

TEST(TextLayout, AlignmentPlacesTheBlockInTheArea) {
    const Rect area{-100, -50, 200, 100};
    auto face = Fonts::Get(FontStyle::Normal, 20);
    const float asc = static_cast<float>(face->Ascent()),
                desc = static_cast<float>(face->Descent());
    const float skip = static_cast<float>(face->LineSkip());
    // The block runs from the first line's ascent to the last line's descent, with one line skip
    // between the two baselines. Descent is a signed offset from the baseline, negative below it,
    // so subtracting it adds to the height.
    const float blockHeight = asc - desc + skip;  // two lines
    // The anchor's number holds both directions: the remainder by 3 is the column and the quotient
    // is the row. Anchor 5 gives column 2 and row 1, so each line ends at the right edge, x = 100,
    // and the block is centred on y = 0 with its top at blockHeight / 2. The order of the
    // TextAnchor values must keep to this scheme. The tolerance of 0.51 lets a line be rounded to
    // a whole pixel, which moves it by half a pixel at most.
    for (int a = 0; a < 9; ++a) {
        TextLayout l;
        l.Build("Wide line\nab", AreaSettings(20, area, static_cast<TextAnchor>(a)));
        ASSERT_EQ(l.Lines().size(), 2u);
        for (const auto& line : l.Lines()) {
            float expectX = a % 3 == 0   ? area.xMin()
                            : a % 3 == 1 ? area.center().x - line.width / 2
                                         : area.xMax() - line.width;
            EXPECT_NEAR(line.x, expectX, 0.51f) << "anchor " << a;
        }
        float top = a / 3 == 0   ? area.yMax()
                    : a / 3 == 1 ? area.center().y + blockHeight / 2
                                 : area.yMin() + blockHeight;
        EXPECT_NEAR(l.Lines()[0].baseline, top - asc, 0.51f) << "anchor " << a;
        // The quads move with their lines.
        EXPECT_NEAR(l.Quads()[0].corners[0].x - l.Lines()[0].x,
                    static_cast<float>(face->Glyph(U'W').left), 0.01f);
    }
}

TEST(TextLayout, WrapsAtWordsThenInsideWordsTooLong) {
    auto face = Fonts::Get(FontStyle::Normal, 20);
    TextLayout probe;
    probe.Build("one two", AreaSettings(20, {0, -100, 1000, 100}));
    // The limit is measured from the face and not written as a number, so the test holds for
    // whatever widths the installed font has. The two spare pixels keep rounding from pushing
    // "two" onto the next line.
    const float fits = probe.Lines()[0].width + 2;  // "one two" fits, "one two three" does not

    TextLayout l;
    TextSettings s = AreaSettings(20, {0, -300, fits, 300});
    s.wrap = true;
    l.Build("one two three", s);
    ASSERT_EQ(l.Lines().size(), 2u);
    // "one two " takes indices 0 to 7, so the second line starts at 8. The 13 characters hold two
    // spaces, which leaves 11 quads.
    EXPECT_EQ(l.Lines()[1].firstChar, 8);  // "three" starts the second line
    EXPECT_EQ(l.Quads().size(), 11u);
    for (const auto& line : l.Lines()) EXPECT_LE(line.width, fits);

    // A word wider than the area is cut where it no longer fits; no letter is lost.
    s.area.width = static_cast<float>(face->Glyph(U'a').advance) * 3.5f;
    l.Build("aaaaaaaaaa", s);
    // Three and a half advances hold three whole letters, so ten letters break into 3, 3, 3 and 1.
    EXPECT_EQ(l.Lines().size(), 4u);
    EXPECT_EQ(l.Quads().size(), 10u);
    for (const auto& line : l.Lines()) EXPECT_LE(line.width, s.area.width);

    // Without wrapping the line overflows the area.
    s.wrap = false;
    l.Build("one two three", s);
    EXPECT_EQ(l.Lines().size(), 1u);
    EXPECT_GT(l.Lines()[0].width, s.area.width);
}

TEST(TextLayout, RightToLeftLinesAreReorderedAndKeepTheirColours) {
    // Finds a glyph by its place in the logical text, not on screen, which is what lets the checks
    // below compare reading order with drawn order. A missing character is reported as a failure,
    // and the 0 returned only lets the test go on.
    auto xOf = [](const TextLayout& l, int charIndex) {
        for (auto& q : l.Quads())
            if (q.charIndex == charIndex) return q.corners[0].x;
        ADD_FAILURE() << "no quad for character " << charIndex;
        return 0.0f;
    };
    TextLayout l;
    // Hebrew: the first letter is drawn rightmost; it was red and stays red, and the repeated
    // letter that ends the word is the leftmost one.
    l.Build("<color=#ff0000>א</color>בא", AreaSettings(30, {0, -100, 600, 100}));
    EXPECT_EQ(l.PlainText(), "אבא");
    // Quads stay in logical order even when the line is drawn reversed, so quad 0 is the red first
    // letter and quad 2 the last one. The first and last letters are the same, so a style matched
    // by letter instead of by index would colour both.
    ASSERT_EQ(l.Quads().size(), 3u);
    EXPECT_GT(xOf(l, 0), xOf(l, 1));
    EXPECT_GT(xOf(l, 1), xOf(l, 2));
    EXPECT_TRUE(l.Quads()[0].style.hasColor);
    EXPECT_FALSE(l.Quads()[2].style.hasColor);

    // Mixed: the Latin word reads left to right, the Hebrew one right to left after it.
    l.Build("abc אבג", AreaSettings(30, {0, -100, 600, 100}));
    EXPECT_LT(xOf(l, 0), xOf(l, 1));
    EXPECT_LT(xOf(l, 2), xOf(l, 6));
    EXPECT_GT(xOf(l, 4), xOf(l, 5));
    EXPECT_GT(xOf(l, 5), xOf(l, 6));

    // Brackets are mirrored and still traced back to their own characters.
    l.Build("א(ב)", AreaSettings(30, {0, -100, 600, 100}));
    ASSERT_EQ(l.Quads().size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_GT(xOf(l, i), xOf(l, i + 1)) << i;

    // Arabic is shaped: lam and alef join into one glyph, the other letters keep their place.
    l.Build("سلام", AreaSettings(30, {0, -100, 600, 100}));
    // Four characters give three quads, and the lookups need indices 0, 2 and 3 to exist. The
    // joined glyph is therefore filed under the alef at index 2, and the lam at index 1 has no
    // quad of its own.
    ASSERT_EQ(l.Quads().size(), 3u);
    EXPECT_GT(xOf(l, 0), xOf(l, 2));
    EXPECT_GT(xOf(l, 2), xOf(l, 3));
}

TEST(TextLayout, VisualOrderTracesEveryPositionBack) {
    struct Case {
        std::u32string logical;
        std::vector<int> expected;  // logical index at each visual position
    };
    // The first strong letter sets the direction of the whole line. In the third case the line
    // runs right to left, so the last letter, 7, comes first on screen, yet the digits at 3 and 4
    // keep their own order. In the last case the closing Latin word, 10 to 12, stands leftmost for
    // the same reason.
    const Case cases[] = {
        {U"abc", {0, 1, 2}},
        {U"אבג", {2, 1, 0}},
        {U"אב 12 גד", {7, 6, 5, 3, 4, 2, 1, 0}},
        {U"אב abc גד abc", {10, 11, 12, 9, 8, 7, 6, 3, 4, 5, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        VisualLine v = ToVisualOrder(c.logical);
        EXPECT_EQ(v.logical, c.expected) << EncodeUtf8(c.logical);
        // Each drawn character must be the very one its index points to. That holds for these
        // lines because they have no brackets to mirror and no Arabic to shape.
        for (size_t j = 0; j < v.glyphs.size(); ++j)
            EXPECT_EQ(v.glyphs[j], c.logical[static_cast<size_t>(v.logical[j])])
                << EncodeUtf8(c.logical) << " at " << j;
    }
}

TEST(TextLayout, BoldIsWiderThanRegular) {
    TextLayout regular, bold, tagged;
    TextSettings s = AreaSettings(24, {0, -100, 1000, 100});
    regular.Build("Hello world", s);
    tagged.Build("<b>Hello world</b>", s);
    s.style = FontStyle::Bold;
    bold.Build("Hello world", s);
    EXPECT_GT(bold.Lines()[0].width, regular.Lines()[0].width * 1.05f);
    // A bold tag around the whole text and the bold style setting must pick the same face, so the
    // widths agree exactly.
    EXPECT_FLOAT_EQ(tagged.Lines()[0].width, bold.Lines()[0].width);
}

TEST(TextLayout, VertexColoursTakeTagsAlphaAndTint) {
    TextLayout l;
    l.Build("<color=#00ff0080>g</color>x", AreaSettings(20, {0, -100, 400, 100}));
    // A tag replaces the base colour's red, green and blue but multiplies its alpha, and the tint
    // then multiplies all four. For 'g' the green is 1 * 0.5 = 0.5 and the alpha is 0.5 * 128 /
    // 255, about 0.251; for 'x' the red is 1 * 0.5 and the alpha stays 0.5.
    auto v = l.Vertices({1, 0, 0, 0.5f}, {0.5f, 0.5f, 0.5f, 1});
    ASSERT_EQ(v.size(), 8u);
    EXPECT_NEAR(v[0].color.r, 0, 1e-4);
    EXPECT_NEAR(v[0].color.g, 0.5f, 1e-4);
    EXPECT_NEAR(v[0].color.a, 0.5f * 128 / 255, 1e-3);
    EXPECT_EQ(v[4].color, Color(0.5f, 0, 0, 0.5f));
}

TEST(Fonts, AtlasGrowsAndKeepsEveryGlyph) {
    // A face left in the cache by an earlier test could already have a grown atlas, and then the
    // starting size and version below would be wrong to compare with.
    Fonts::ClearCache();
    auto face = Fonts::Get(FontStyle::Normal, 150);
    const unsigned before = face->Atlas()->version;
    const int startWidth = face->Atlas()->Width(), startHeight = face->Atlas()->Height();
    std::u32string many;
    for (char32_t c = U'A'; c <= U'Z'; ++c) many += c;
    for (char32_t c = U'a'; c <= U'z'; ++c) many += c;
    for (char32_t c = 0x0410; c <= 0x044F; ++c) many += c;  // Cyrillic
    TextLayout l;
    l.Build(EncodeUtf8(many), AreaSettings(150, {0, -100, 1e6f, 100}));
    const Texture& atlas = *face->Atlas();
    EXPECT_GT(atlas.Width() * atlas.Height(), startWidth * startHeight);
    EXPECT_GT(atlas.version, before);
    // 26 capitals, 26 small letters and 64 Cyrillic ones make 116 glyphs at 150 pixels, each
    // visible and so each with a quad.
    ASSERT_EQ(l.Quads().size(), many.size());
    for (size_t i = 0; i < l.Quads().size(); ++i) {
        const auto& a = l.Quads()[i];
        ASSERT_LE(a.atlasX + a.atlasWidth, atlas.Width());
        ASSERT_LE(a.atlasY + a.atlasHeight, atlas.Height());
        for (size_t j = i + 1; j < l.Quads().size(); ++j) {
            const auto& b = l.Quads()[j];
            // Two rectangles are apart when one ends before the other begins on either axis;
            // sharing an edge is allowed. A quad's atlas place must stay right after later growth,
            // since the rectangles are read only once all the glyphs are in.
            bool apart =
                a.atlasX + a.atlasWidth <= b.atlasX || b.atlasX + b.atlasWidth <= a.atlasX ||
                a.atlasY + a.atlasHeight <= b.atlasY || b.atlasY + b.atlasHeight <= a.atlasY;
            ASSERT_TRUE(apart) << i << " and " << j << " overlap in the atlas";
        }
        // The glyph's pixels survived every growth of the atlas.
        int ink = 0;
        for (int y = a.atlasY; y < a.atlasY + a.atlasHeight; ++y)
            for (int x = a.atlasX; x < a.atlasX + a.atlasWidth; ++x)
                ink += atlas.GetImage().Pixel(x, y)[3] > 128;
        EXPECT_GT(ink, 0) << "glyph " << i;
    }
}

TEST(Fonts, CacheIsBoundedButKeepsFacesInUse) {
    Fonts::ClearCache();
    // Keeping this pointer is what marks the face as in use. The 40 faces asked for below are
    // dropped at once, and size 11 is not among them, so nothing refreshes it. Getting the same
    // pointer back shows that it was kept and not loaded anew.
    auto held = Fonts::Get(FontStyle::Normal, 11);
    for (int px = 20; px < 60; ++px) Fonts::Get(px % 2 ? FontStyle::Bold : FontStyle::Normal, px);
    EXPECT_LE(Fonts::CachedFaceCount(), Fonts::kMaxCachedFaces);
    EXPECT_EQ(Fonts::Get(FontStyle::Normal, 11), held);
    // Sizes beyond the largest face draw scaled glyphs of that face.
    TextLayout l;
    // A size of twice the limit is laid out with the largest face and each quad is doubled, so the
    // quad's width is 2 times that of the glyph in the atlas.
    l.Build("H", AreaSettings(FontFace::kMaxPixelSize * 2.0f, {0, -1000, 2000, 1000}));
    EXPECT_EQ(l.FacePixelSize(), FontFace::kMaxPixelSize);
    auto face = Fonts::Get(FontStyle::Normal, FontFace::kMaxPixelSize);
    EXPECT_FLOAT_EQ(l.Quads()[0].corners[1].x - l.Quads()[0].corners[0].x,
                    2.0f * face->Glyph(U'H').width);
}

TEST(Fonts, MissingFilesFallBackToAnyDejaVuOrDrawNothing) {
    namespace fs = std::filesystem;
    {
        LogCapture log;
        Fonts::SetSources({"/nonexistent/Sans.ttf", "/nonexistent/Sans-Bold.ttf", {kDejaVuFolder}});
        EXPECT_EQ(fs::path(Fonts::FileOf(FontStyle::Normal)).filename(), "DejaVuSans.ttf");
        EXPECT_EQ(fs::path(Fonts::FileOf(FontStyle::Bold)).filename(), "DejaVuSans-Bold.ttf");
        EXPECT_TRUE(log.Contains("/nonexistent/Sans.ttf"));
    }
    {
        // Only a regular face anywhere: bold is that face emboldened, still wider.
        fs::path dir =
            fs::temp_directory_path() / ("text-test-fonts-" + std::to_string(::getpid()));
        // The process id in the folder's name keeps test runs going on at the same time from
        // deleting each other's copy.
        fs::create_directories(dir);
        fs::copy_file(fs::path(kDejaVuFolder) / "DejaVuSans.ttf", dir / "DejaVuSans.ttf",
                      fs::copy_options::overwrite_existing);
        LogCapture log;
        Fonts::SetSources({"/nonexistent/Sans.ttf", "/nonexistent/Sans-Bold.ttf", {dir.string()}});
        // Both styles now name the same file, so the extra width below can only come from the
        // emboldening.
        EXPECT_EQ(Fonts::FileOf(FontStyle::Bold), (dir / "DejaVuSans.ttf").string());
        TextLayout regular, bold;
        TextSettings s = AreaSettings(24, {0, -100, 1000, 100});
        regular.Build("Hello", s);
        s.style = FontStyle::Bold;
        bold.Build("Hello", s);
        EXPECT_GT(bold.Lines()[0].width, regular.Lines()[0].width);
        fs::remove_all(dir);
    }
    {
        LogCapture log;
        Fonts::SetSources(
            {"/nonexistent/Sans.ttf", "/nonexistent/Sans-Bold.ttf", {"/nonexistent"}});
        TextLayout l;
        l.Build("Hello", AreaSettings(20, {0, -100, 400, 100}));
        EXPECT_FALSE(l.HasFont());
        EXPECT_TRUE(l.Quads().empty());
        // Parsing does not depend on a font: the plain text is still there when there are no quads
        // to draw.
        EXPECT_EQ(l.PlainText(), "Hello");
        EXPECT_GE(log.Count("no DejaVu font"), 1);
    }
    Fonts::SetSources({});
}

// --- The Text component ------------------------------------------------------------------

class TextOnCanvas : public ::testing::Test {
  protected:
    // The screen is twice the reference resolution in both directions, so the canvas scale is 2: a
    // 200 x 50 label covers 400 x 100 pixels and font size 10 is rasterised at 20. The layout is
    // updated once the reference resolution is set, so that the scale is known before a test asks
    // for it. The text components are registered because one test creates them by type name from a
    // template.
    void SetUp() override {
        InstallRenderModule();
        RegisterTextComponents();
        NullBackend::Install(1600, 1200);
        auto* canvasObj = SceneObject::Create("Canvas", nullptr, SceneObject::Kind::Rect);
        canvas = canvasObj->AddComponent<Canvas>();
        auto* scaler = canvasObj->AddComponent<CanvasScaler>();
        scaler->referenceResolution = {800, 600};
        canvas->UpdateLayout();
        auto* o = SceneObject::Create("label", &canvasObj->GetTransform(), SceneObject::Kind::Rect);
        o->GetRectTransform()->SetSizeDelta({200, 50});
        label = o->AddComponent<Text>();
        label->fontSize = 10;
    }
    TestRunner runner;
    Canvas* canvas = nullptr;
    Text* label = nullptr;
};

TEST_F(TextOnCanvas, VerticesAreLocalUnitsTimesTheCanvasScale) {
    label->text = "<color=red>Te</color>xt";
    ASSERT_FLOAT_EQ(label->PixelsPerUnit(), 2.0f);
    EXPECT_EQ(label->PlainText(), "Text");
    // The same layout made by hand in generator pixels: twice the font size and the rectangle.
    TextLayout expected;
    expected.Build(label->text, AreaSettings(20, {-200, -50, 400, 100}));
    auto v = label->Vertices();
    auto e = expected.Vertices(label->color);
    // Four visible letters give 16 vertices, so vertex 8 belongs to 'x', the first letter outside
    // the colour tag.
    ASSERT_EQ(v.size(), 16u);
    for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i].position, e[i].position) << i;
    // Divided by the scale, they lie in the rectangle: top-left corner first, upper-left aligned.
    EXPECT_NEAR(v[0].position.x / 2, -100, 2);
    EXPECT_LT(v[0].position.y / 2, 25);
    EXPECT_GT(v[0].position.y / 2, 25 - 10);
    EXPECT_EQ(v[0].color, Color(1, 0, 0, 1));
    EXPECT_EQ(v[8].color, Color::White());
}

TEST_F(TextOnCanvas, LayoutFollowsTextRectangleAndScale) {
    label->text = "alpha beta gamma";
    // The label is never told that something changed: each later call must notice the new text,
    // rectangle, overflow mode or canvas scale by itself. A field that affects layout but is left
    // out of that check would show up here as a stale result.
    EXPECT_EQ(label->Layout().Lines().size(), 1u);
    EXPECT_EQ(label->Layout().FacePixelSize(), 20);  // 10 canvas units at twice the scale
    label->GetSceneObject().GetRectTransform()->SetSizeDelta({40, 50});
    EXPECT_GT(label->Layout().Lines().size(), 1u);
    label->horizontalOverflow = Text::HorizontalWrapMode::Overflow;
    EXPECT_EQ(label->Layout().Lines().size(), 1u);
    float wideAtTwo = label->Layout().Lines()[0].width;
    Screen::Set(800, 600);  // the canvas scale drops to 1: the font is rasterised smaller
    Canvas::UpdateAllLayouts();
    EXPECT_EQ(label->Layout().FacePixelSize(), 10);
    // Half the width is only approximate, because the smaller face is rasterised at its own size
    // and not shrunk from the larger one.
    EXPECT_NEAR(label->Layout().Lines()[0].width, wideAtTwo / 2, 3);
    label->text = "a";
    EXPECT_EQ(label->Vertices().size(), 4u);
    label->stateTint = {0.5f, 0.5f, 0.5f, 1};
    EXPECT_EQ(label->Vertices()[0].color, Color(0.5f, 0.5f, 0.5f, 1));
}

// Counts what reaches the device.
struct CountingDevice : RenderDevice {
    // Draws and distinct textures are counted separately, which tells one face drawn in several
    // pieces from several faces drawn once each.
    int draws = 0;
    std::set<const Texture*> textures;
    int Width() const override { return 1600; }
    int Height() const override { return 1200; }
    void Clear(Color) override {}
    void DrawTriangles(const Texture* t, const std::vector<Vertex>&, const std::vector<int>&,
                       BlendMode) override {
        ++draws;
        textures.insert(t);
    }
    void SetClip(std::optional<Rect>) override {}
    std::optional<Bitmap> ReadPixels() override { return std::nullopt; }
    void Present() override {}
    void Forget(const Texture*) override {}
};

TEST_F(TextOnCanvas, ATextDrawsInOneBatchPerFace) {
    CountingDevice device;
    label->text = "Hello, <color=red>world</color>!";
    {
        // The batch has a block of its own so that it is destroyed, and whatever it still holds
        // has reached the device, before the count is read.
        Batch batch(&device, canvas->WorldToDevice());
        label->Draw(batch);
    }
    EXPECT_EQ(device.draws, 1);
    label->text = "Hello, <b>bold</b> <color=red>world</color> <b>again</b>";
    device = {};
    {
        Batch batch(&device, canvas->WorldToDevice());
        label->Draw(batch);
    }
    // The text switches between regular and bold four times over, yet there are only two draws:
    // glyphs are grouped by face and not by their order in the text. Colour does not split a draw,
    // since it travels in the vertices.
    EXPECT_EQ(device.draws, 2);  // regular glyphs, then bold ones
    EXPECT_EQ(device.textures.size(), 2u);
}

TEST_F(TextOnCanvas, TemplatesReadTheAuthoredFields) {
    // Enumerations are authored as numbers, so their values are part of the data format:
    // renumbering fontStyle 1, alignment 4 or horizontalOverflow 1 would change the meaning of
    // existing templates. With richText false the tags in "<b>Hi</b>" are simply characters.
    auto tpl = Template::Parse(R"({"$type":"Template","root":{"name":"t","components":[
        {"type":"Text","text":"<b>Hi</b>","fontSize":30,"fontStyle":1,"alignment":4,
         "lineSpacing":1.5,"richText":false,"horizontalOverflow":1,"color":[1,0,0,1]},
        {"type":"TextMesh","text":"W","characterSize":0.1,"fontSize":40,"anchor":4,"alignment":1,
         "sortingLayerName":"Effects","sortingOrder":3,"color":[0,1,0,0.5]}]}})",
                               "t");
    ASSERT_TRUE(tpl);
    SceneObject* o = Instantiate(*tpl);
    ASSERT_TRUE(o);
    auto* t = o->GetComponent<Text>();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text, "<b>Hi</b>");
    EXPECT_EQ(t->fontSize, 30);
    EXPECT_EQ(t->fontStyle, FontStyle::Bold);
    EXPECT_EQ(t->alignment, TextAnchor::MiddleCenter);
    EXPECT_FLOAT_EQ(t->lineSpacing, 1.5f);
    EXPECT_FALSE(t->richText);
    EXPECT_EQ(t->horizontalOverflow, Text::HorizontalWrapMode::Overflow);
    EXPECT_EQ(t->color, Color(1, 0, 0, 1));
    auto* m = o->GetComponent<TextMesh>();
    ASSERT_TRUE(m);
    EXPECT_FLOAT_EQ(m->characterSize, 0.1f);
    EXPECT_EQ(m->fontSize, 40);
    EXPECT_EQ(m->anchor, TextAnchor::MiddleCenter);
    EXPECT_EQ(m->alignment, TextAlignment::Center);
    EXPECT_EQ(m->sortingLayerName, "Effects");
    EXPECT_EQ(m->sortingOrder, 3);
    EXPECT_FLOAT_EQ(m->color.a, 0.5f);
}

TEST_F(TextOnCanvas, TextMeshUnitsMakeSmallLabelsReadable) {
    Screen::Set(1280, 720);
    auto* cam = SceneObject::Create("cam");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>()->orthographicSize = 6.4f;
    auto* m = SceneObject::Create("label")->AddComponent<TextMesh>();
    m->text = "Ab\nc";
    m->characterSize = 0.1f;
    m->fontSize = 40;
    m->anchor = TextAnchor::MiddleCenter;
    // The em is a tenth of characterSize times fontSize: 0.1 * 40 / 10 = 0.4 world units. The
    // orthographic size is half the view's height, so 6.4 shows 12.8 units.
    EXPECT_FLOAT_EQ(m->EmSize(), 0.4f);
    // 0.4 units of 12.8 over 720 pixels: 22.5 pixels per em.
    EXPECT_NEAR(m->Layout().FacePixelSize(), 22.5, 0.6);
    Rect b = m->LocalBounds();
    EXPECT_NEAR(b.center().x, 0, 0.02f);
    EXPECT_NEAR(b.center().y, 0, 0.01f);
    EXPECT_GT(b.height, 0.8f);  // two lines of 0.4-unit letters
    EXPECT_LT(b.height, 1.2f);
}

// --- Drawing -----------------------------------------------------------------------------

// Pixels of a colour inside and outside a rectangle of the picture (top-left origin).
struct Census {
    int inside = 0, outside = 0;
};
template <class Pred>
Census Count(const Bitmap& img, int x0, int y0, int x1, int y1, Pred pred) {
    // The right and bottom edges are exclusive. An empty rectangle such as 0, 0, 0, 0 contains
    // nothing, so every match counts as outside; tests use this to ask whether a colour appears
    // anywhere in the picture.
    Census c;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            if (!pred(img.Pixel(x, y))) continue;
            (x >= x0 && x < x1 && y >= y0 && y < y1 ? c.inside : c.outside)++;
        }
    return c;
}
bool Reddish(const uint8_t* p) {
    // The limits on green and blue leave out a half-faded red over blue, whose blue is about 127,
    // so only nearly opaque red counts.
    return p[0] > 100 && p[1] < 60 && p[2] < 60;
}
bool Lit(const uint8_t* p) {
    return p[0] > 8 || p[1] > 8 || p[2] > 8;
}

class TextDrawing : public Headless {
  protected:
    // There is no scaler on this canvas. The text is not drawn here, so a test can still change
    // the label before it runs a frame.
    Text* AddLabel(const char* s, Vector2 size) {
        RegisterTextComponents();
        auto* canvasObj = SceneObject::Create("Canvas", nullptr, SceneObject::Kind::Rect);
        canvasObj->AddComponent<Canvas>();
        auto* o = SceneObject::Create("label", &canvasObj->GetTransform(), SceneObject::Kind::Rect);
        o->GetRectTransform()->SetSizeDelta(size);
        auto* t = o->AddComponent<Text>();
        t->text = s;
        t->fontSize = 20;
        t->color = {1, 0, 0, 1};
        t->alignment = TextAnchor::MiddleCenter;
        return t;
    }
};

TEST_F(TextDrawing, CyrillicDrawsInsideItsRectangleOnly) {
    Text* t = AddLabel("Привет, мир", {200, 40});
    runner.Frame();
    auto img = SdlBackend::Device()->ReadPixels();
    ASSERT_TRUE(img);
    // The rectangle is 200 x 40 about the centre of the 320 x 200 screen.
    Census c = Count(*img, 60, 80, 260, 120, Reddish);
    EXPECT_GT(c.inside, 100);
    EXPECT_EQ(Count(*img, 60, 80, 260, 120, Lit).outside, 0);
    // Real letters, not the missing-glyph box for each of them.
    const auto& q = t->Layout().Quads();
    // The text has 11 characters, one of them a space. If the font lacked Cyrillic, all the
    // letters would share one box size, while at least five different sizes are asked for.
    ASSERT_EQ(q.size(), 10u);
    std::set<std::pair<int, int>> shapes;
    for (auto& x : q) shapes.insert({x.atlasWidth, x.atlasHeight});
    EXPECT_GE(shapes.size(), 5u);
}

TEST_F(TextDrawing, NoFontDrawsNothing) {
    Fonts::SetSources({"/nonexistent/a.ttf", "/nonexistent/b.ttf", {"/nonexistent"}});
    AddLabel("Hello", {200, 40});
    runner.Frame();
    auto img = SdlBackend::Device()->ReadPixels();
    ASSERT_TRUE(img);
    EXPECT_EQ(Count(*img, 0, 0, 0, 0, Lit).outside, 0);
    Fonts::SetSources({});
}

TEST_F(TextDrawing, TextMeshSortsWithSpritesAndFades) {
    auto* sprite = AddSprite("part", {0, 0, 0}, {0, 0, 1, 1}, "DragItem", 0, 120, 120);
    auto* o = SceneObject::Create("label");
    auto* m = o->AddComponent<TextMesh>();
    m->text = "HH";
    m->characterSize = 0.1f;
    m->fontSize = 40;  // 0.4 units: 40 pixels per em under this camera
    m->anchor = TextAnchor::MiddleCenter;
    m->color = {1, 0, 0, 1};
    // Layers decide the order before anything else here: "Effects" draws over the sprite's
    // "DragItem", and "Default", used at the end, draws under it.
    m->sortingLayerName = "Effects";
    runner.Frame();
    auto img = SdlBackend::Device()->ReadPixels();
    // The sprite covers 100..220 x 40..160; the label stands over its middle.
    Census c = Count(*img, 100, 40, 220, 160, Reddish);
    EXPECT_GT(c.inside, 100);
    EXPECT_EQ(c.outside, 0);

    m->color.a = 0.5f;  // half faded: red over blue
    runner.Frame();
    img = SdlBackend::Device()->ReadPixels();
    int blended = 0;
    for (int y = 40; y < 160; ++y)
        for (int x = 100; x < 220; ++x) {
            const uint8_t* p = img->Pixel(x, y);
            // Half-transparent red over solid blue gives red 255 * 0.5, about 128, and leaves blue
            // at about 127. The margin of 3 allows for rounding in the blend; edge pixels of the
            // letters, being only partly covered, mostly fall outside it.
            blended += std::abs(p[0] - 128) <= 3 && std::abs(p[2] - 127) <= 3;
        }
    EXPECT_GT(blended, 50);

    // Below the sprite it is hidden.
    m->color.a = 1;
    m->sortingLayerName = "Default";
    runner.Frame();
    img = SdlBackend::Device()->ReadPixels();
    EXPECT_EQ(Count(*img, 0, 0, 0, 0, Reddish).outside, 0);
    (void)sprite;
}

}  // namespace
