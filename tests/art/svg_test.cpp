// A parent's own drawings: which elements become parts, which are details, and every drawing
// that is refused, with its reason.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/art/svg_drawing.h"
#include "engine/art/svg_structure.h"

using namespace engine::art;

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened fails the test by
// name but does not stop it: the caller gets an empty string.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(CONSTRUCTOR_SVG_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Zeros pick the path through the loop below: candidates 0 means reading must give no drawing, and
// placed 0 with candidates above 0 means DrawSvg must throw. The error is matched as a substring.
struct Case {
    const char* file;
    size_t candidates;  // parts and details found by unwrapping (0: refused while reading)
    size_t placed;      // parts a child drags (0: refused while drawing)
    const char* error;  // part of the reason, when refused
};

// three-parts-four-details reads as 7 and places 3, which leaves 4 details; ten-groups reads as 10
// and is refused only by DrawSvg; one-group is refused while reading.
const Case kCases[] = {
    {"two-groups.svg", 2, 2, ""},
    {"nine-groups.svg", 9, 9, ""},
    {"ten-groups.svg", 10, 0, "10 parts big enough to hold"},
    {"one-group.svg", 0, 0, "only one part"},
    {"three-parts-four-details.svg", 7, 3, ""},
    {"one-part-three-details.svg", 4, 0, "1 parts big enough to hold"},
    {"inkscape-layer.svg", 3, 3, ""},
    {"two-lone-groups.svg", 3, 3, ""},
    {"paths-and-groups.svg", 3, 3, ""},
    {"nested-groups.svg", 2, 2, ""},
    {"group-transform.svg", 2, 2, ""},
    {"empty-group.svg", 2, 2, ""},
    {"hidden-group.svg", 2, 2, ""},
    {"external-image.svg", 0, 0, "holds a picture"},
    {"data-image.svg", 0, 0, "holds a picture"},
    {"foreign-object.svg", 0, 0, "foreign content"},
    {"remote-stylesheet.svg", 0, 0, "@import"},
    {"stylesheet-instruction.svg", 0, 0, "xml-stylesheet"},
    {"outside-use.svg", 0, 0, "outside it"},
    {"zero-viewbox.svg", 0, 0, "viewBox is empty"},
    {"huge-viewbox.svg", 0, 0, "larger than 100000"},
    {"no-viewbox.svg", 0, 0, "no viewBox"},
    {"infinite-viewbox.svg", 0, 0, "viewBox"},
    {"latin1.svg", 0, 0, "not UTF-8"},
    {"entity-bomb.svg", 0, 0, "entit"},
    {"deep-nesting.svg", 0, 0, "not well-formed"},
};

}  // namespace

TEST(SvgDrawings, PartsFoundOrReasonRefused) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        SvgReadResult r = ReadSvgStructure(Fixture(c.file));
        if (c.candidates == 0) {
            ASSERT_FALSE(r.drawing);
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
            continue;
        }
        ASSERT_TRUE(r.drawing) << r.error;
        EXPECT_EQ(r.drawing->parts.size(), c.candidates);
        // Returning must go with a nonzero placed and throwing with a zero one, so a row fails if
        // it is drawn or refused against its entry.
        try {
            DrawnSvg d = DrawSvg(*r.drawing);
            EXPECT_NE(c.placed, 0u) << "drawn, but should be refused";
            EXPECT_EQ(d.PlacedCount(), c.placed);
        } catch (const ArtError& e) {
            EXPECT_EQ(c.placed, 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

TEST(SvgDrawings, LargeFileRefusedBeforeParsing) {
    std::string big = Fixture("two-groups.svg");
    // Seven characters from the end is where a six-character closing svg tag plus a newline
    // begins. The 6 MiB of spaces (6291456 bytes) add no elements, so size is what gets the file
    // refused.
    big.insert(big.size() - 7, std::string(6u << 20, ' '));
    SvgReadResult r = ReadSvgStructure(big);
    ASSERT_FALSE(r.drawing);
    EXPECT_NE(r.error.find("larger than 5 MB"), std::string::npos) << r.error;
}

TEST(SvgDrawings, TooManyElementsRefused) {
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><g><rect width=\"5\" height=\"5\"/></g><g>";
    // The rects alone are one over the limit, whether or not the svg and g elements count. At 28
    // bytes each they come to about 560 KB, well below the 5 MB limit that would refuse the file
    // first.
    for (int i = 0; i < 20001; ++i) s += "<rect width=\"1\" height=\"1\"/>";
    s += "</g></svg>";
    SvgReadResult r = ReadSvgStructure(s);
    ASSERT_FALSE(r.drawing);
    EXPECT_NE(r.error.find("more than 20000 elements"), std::string::npos) << r.error;
}

// Ids: kept when unique, added when missing, replaced when shared; what librsvg gets holds them.
TEST(SvgDrawings, EveryPartGetsAUniqueId) {
    // Five parts: one with its own id, two sharing an id, one already called part-1, and one with
    // none, whose added id must not repeat another.
    SvgReadResult r = ReadSvgStructure(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
        "<g id=\"keep\"><rect width=\"40\" height=\"40\"/></g>"
        "<rect id=\"twice\" x=\"50\" width=\"40\" height=\"40\"/><circle id=\"twice\" cx=\"70\" cy=\"70\" r=\"20\"/>"
        "<path id=\"part-1\" d=\"M0 60 L40 60 L40 100 Z\"/><ellipse cx=\"20\" cy=\"80\" rx=\"5\" ry=\"5\"/></svg>");
    ASSERT_TRUE(r.drawing) << r.error;
    std::vector<std::string> ids;
    for (auto& p : r.drawing->parts) ids.push_back(p.id);
    ASSERT_EQ(ids.size(), 5u);
    EXPECT_EQ(ids[0], "keep");
    EXPECT_EQ(ids[3], "part-1");
    std::set<std::string> unique(ids.begin(), ids.end());
    EXPECT_EQ(unique.size(), 5u);
    // An id changed in the parts list alone would name nothing in the bytes, so both must agree.
    for (auto& id : ids) EXPECT_NE(r.drawing->bytes.find("id=\"" + id + "\""), std::string::npos) << id;
}

// Each part stands at its place in the fitted whole: two halves of a square meet again.
TEST(SvgDrawings, PartsKeepTheirPlaceInTheFit) {
    // The viewBox does not start at zero, and the halves are placed differently, one by x and y
    // and one by a transform. Both routes must meet at x = 110, the middle.
    SvgReadResult r = ReadSvgStructure(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"10 20 200 100\">"
        "<rect x=\"10\" y=\"20\" width=\"100\" height=\"100\" fill=\"#f00\"/>"
        "<g transform=\"translate(110 20)\"><rect width=\"100\" height=\"100\" fill=\"#00f\"/></g></svg>");
    ASSERT_TRUE(r.drawing) << r.error;
    DrawnSvg d = DrawSvg(*r.drawing);
    ASSERT_EQ(d.parts.size(), 2u);
    // 200 x 100 user units into 9 x 7: 4.5 units a hundred, centred at (0, 0.3).
    Box left = d.parts[0].World().Grown(-0.02), right = d.parts[1].World().Grown(-0.02);
    // 9 / 200 = 0.045 is less than 7 / 100 = 0.07, so the width sets the scale. The left edge is
    // (10 - 110) * 0.045 = -4.5, and the height of 4.5 reaches 2.25 either side of 0.3.
    EXPECT_NEAR(left.x0, -4.5, 0.02);
    EXPECT_NEAR(left.x1, 0, 0.02);
    EXPECT_NEAR(right.x0, 0, 0.02);
    EXPECT_NEAR(right.x1, 4.5, 0.02);
    EXPECT_NEAR(left.y1, 0.3 + 2.25, 0.02);
    EXPECT_NEAR(right.y0, 0.3 - 2.25, 0.02);
    EXPECT_FALSE(d.parts[0].detail);
    EXPECT_EQ(d.icon.width, 384);
}
