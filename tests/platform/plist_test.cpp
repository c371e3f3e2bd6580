/*
 * Parses property lists and reads them through views, and checks the base64 decoder. Subscripts on
 * a PlistView lead to another view even when the step is impossible; the problem travels along and
 * comes out as an error text from the typed accessor at the end of the chain. Two levels of
 * failure are kept apart: a malformed document fails as a whole in Parse, while a badly written
 * number or data block fails only when that value is read.
 */
#include <gtest/gtest.h>

#include "engine/platform/plist.h"

using namespace engine;

namespace {

// Shaped like a promotion service's answer.
constexpr const char* kAnswer = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>version</key>
    <integer>42</integer>
    <key>offset</key>
    <integer>-7</integer>
    <key>title</key>
    <string>Cars &amp; Trucks &lt;new&gt; — Машинки</string>
    <!-- <integer>not counted</integer> -->
    <key>note</key>
    <string><![CDATA[<integer>x</integer> stays text]]></string>
    <key>icon</key>
    <data>
    iVBORw0KGgo=
    </data>
    <key>enabled</key>
    <true/>
    <key>ratio</key>
    <real>0.75</real>
    <key>game</key>
    <dict>
        <key>id</key>
        <string>by.tarvelo.trucks</string>
        <key>order</key>
        <integer>3</integer>
        <key>empty</key>
        <data></data>
    </dict>
    <key>list</key>
    <array>
        <integer>1</integer>
        <string>two</string>
        <dict><key>three</key><integer>3</integer></dict>
    </array>
</dict>
</plist>
)";

TEST(Plist, ReadsARealisticAnswer) {
    PlistDocument doc = PlistDocument::Parse(kAnswer);
    ASSERT_TRUE(doc.Ok()) << doc.Error();
    PlistView root = doc.Root();
    // Keys come in document order, not sorted, and the commented-out integer adds none.
    EXPECT_EQ(root.Keys(), (std::vector<std::string>{"version", "offset", "title", "note", "icon", "enabled",
                                                      "ratio", "game", "list"}));
    EXPECT_EQ(*root["version"].Integer(), 42);
    EXPECT_EQ(*root["offset"].Integer(), -7);
    EXPECT_EQ(*root["title"].String(), "Cars & Trucks <new> — Машинки");
    // CDATA content is plain text, so the tags inside it are not parsed.
    EXPECT_EQ(*root["note"].String(), "<integer>x</integer> stays text");
    // The encoded text is surrounded by line breaks and spaces, which the decoder must skip;
    // twelve characters with one padding sign give the eight bytes expected here.
    EXPECT_EQ(*root["icon"].Data(), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_TRUE(*root["enabled"].Boolean());
    EXPECT_DOUBLE_EQ(*root["ratio"].Real(), 0.75);
    EXPECT_EQ(*root["game"]["id"].String(), "by.tarvelo.trucks");
    EXPECT_EQ(*root["game"]["order"].Integer(), 3);
    // An empty data element is a valid value of no bytes, not an error.
    EXPECT_EQ(*root["game"]["empty"].Data(), "");
    auto list = root["list"].Array();
    ASSERT_TRUE(list.Ok());
    ASSERT_EQ(list->size(), 3u);
    // The elements of the array are views themselves, hence one dereference for the list and one
    // for the value.
    EXPECT_EQ(*(*list)[1].String(), "two");
    EXPECT_EQ(*root["list"][2]["three"].Integer(), 3);
}

TEST(Plist, WrongKindsAndMissingPartsAreErrorValuesNamingThePath) {
    PlistDocument doc = PlistDocument::Parse(kAnswer);
    PlistView root = doc.Root();

    auto wrongKind = root["title"].Integer();
    EXPECT_FALSE(wrongKind.Ok());
    EXPECT_EQ(wrongKind.Error(), R"(root["title"]: is a string, not an integer)");
    // ValueOr gives its argument in place of a failed value, so a caller can go on without
    // checking Ok.
    EXPECT_EQ(wrongKind.ValueOr(5), 5);

    EXPECT_EQ(root["nothing"].String().Error(), R"(root["nothing"]: missing)");
    EXPECT_EQ(root["list"][7].Integer().Error(), R"(root["list"][7]: out of range (the array has 3))");
    // A negative index is out of range just like one that is too large; it does not count from the
    // end.
    EXPECT_EQ(root["list"][-1].Integer().Error(), R"(root["list"][-]: out of range (the array has 3))");
    // The first problem on the way is the one reported, however far the chain goes.
    EXPECT_EQ(root["version"]["sub"][0]["deeper"].String().Error(),
              R"(root["version"]["sub"]: root["version"] is an integer, not a dictionary)");
    EXPECT_FALSE(root["game"][0].Ok());
    EXPECT_FALSE(root["list"].String().Ok());
    EXPECT_FALSE(root["game"].Array().Ok());
    EXPECT_FALSE(root["icon"].String().Ok());
    EXPECT_DOUBLE_EQ(*root["version"].Real(), 42.0);  // an integer reads as a real too
    EXPECT_FALSE(root.Has("nothing"));
    // The size of a value that is not a container is 0, not an error.
    EXPECT_EQ(root["title"].Size(), 0u);
}

// Puts the value under the key v, which is why the expected errors name root["v"].
std::string Wrap(const std::string& value) { return "<plist><dict><key>v</key>" + value + "</dict></plist>"; }

TEST(Plist, BadContentLibplistAcceptsIsAnErrorValue) {
    struct Case {
        std::string value;
        std::string error;  // what the accessor of the value's kind reports
    };
    // A number must fill its whole element: 12abc is refused, not read as 12, and twenty nines do
    // not fit in 64 bits. A comment between digits also spoils the number instead of joining them
    // to 12. Padding in the middle of data makes it invalid.
    const Case cases[] = {
        {"<integer>abc</integer>", R"(root["v"]: 'abc' is not an integer)"},
        {"<integer>12abc</integer>", R"(root["v"]: '12abc' is not an integer)"},
        {"<integer></integer>", R"(root["v"]: '' is not an integer)"},
        {"<integer/>", R"(root["v"]: '' is not an integer)"},
        {"<integer>99999999999999999999</integer>", R"(root["v"]: '99999999999999999999' is not an integer)"},
        {"<integer>1<!-- x -->2</integer>", R"(root["v"]: '<markup>' is not an integer)"},
        {"<real>x1</real>", R"(root["v"]: 'x1' is not a number)"},
        {"<data>!!!@@@</data>", R"(root["v"]: the data is not valid base64)"},
        {"<data>QQ=QQ</data>", R"(root["v"]: the data is not valid base64)"},
    };
    for (const Case& c : cases) {
        PlistDocument doc = PlistDocument::Parse(Wrap(c.value));
        // The document itself must parse, so the error below can only come from reading the value.
        ASSERT_TRUE(doc.Ok()) << c.value << ": " << doc.Error();
        PlistView v = doc.Root()["v"];
        // Picks the accessor by the kind found. Whatever is neither integer nor real is read as
        // data, so a new case of another kind needs a branch here.
        std::string error = v.Is(PlistKind::Integer) ? v.Integer().Error()
                            : v.Is(PlistKind::Real)  ? v.Real().Error()
                                                     : v.Data().Error();
        EXPECT_EQ(error, c.error) << c.value;
    }
    // Good neighbours of a bad value still read.
    PlistDocument doc = PlistDocument::Parse(
        "<plist><array><integer>x</integer><integer> 0x1F </integer><integer>-9223372036854775808</integer>"
        "<real>-1.5e3</real></array></plist>");
    ASSERT_TRUE(doc.Ok()) << doc.Error();
    EXPECT_FALSE(doc.Root()[0].Integer().Ok());
    // Spaces around a number and hexadecimal notation are accepted: 0x1F is 31.
    EXPECT_EQ(*doc.Root()[1].Integer(), 31);
    // The lowest 64-bit value must be read without overflowing on the way.
    EXPECT_EQ(*doc.Root()[2].Integer(), INT64_MIN);
    EXPECT_DOUBLE_EQ(*doc.Root()[3].Real(), -1500.0);
}

TEST(Plist, MalformedDocumentsAreErrors) {
    // Its tags are balanced, so only the 300 levels of nesting can make this document fail.
    std::string deep = "<plist>";
    for (int i = 0; i < 300; ++i) deep += "<array>";
    for (int i = 0; i < 300; ++i) deep += "</array>";
    deep += "</plist>";
    // The binary case is built with an explicit length of 11: eight characters of header and three
    // bytes after it.
    const std::string cases[] = {
        "",
        "garbage",
        "<plist><array><integer>1</integer>",
        "<plist><string>cut off</plist>",
        "<plist><dict><key>a</key><foo>1</foo></dict></plist>",
        "<plist><dict><key>a</key></dict></plist>",                                         // key without value
        "<plist><dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict></plist>",  // repeated key
        std::string("bplist00\xd1\x01\x02", 11),
        deep,
    };
    for (const std::string& xml : cases) {
        PlistDocument doc = PlistDocument::Parse(xml);
        // Only the start of the input is printed, since the nested document is thousands of
        // characters long.
        EXPECT_FALSE(doc.Ok()) << xml.substr(0, 80);
        EXPECT_FALSE(doc.Error().empty());
        // A failed document still answers every question with an error value.
        EXPECT_FALSE(doc.Root()["a"][0].Integer().Ok());
        // The view repeats the parse error unchanged, so the reader learns why the document failed
        // and not merely that "a" is missing.
        EXPECT_EQ(doc.Root()["a"].Integer().Error(), doc.Error());
    }
}

TEST(Base64, StrictDecoding) {
    EXPECT_EQ(DecodeBase64(""), "");
    EXPECT_EQ(DecodeBase64("TWFu"), "Man");
    EXPECT_EQ(DecodeBase64("TWE="), "Ma");
    EXPECT_EQ(DecodeBase64("TWE"), "Ma");  // padding may be left out
    EXPECT_EQ(DecodeBase64("TQ=="), "M");
    // Whitespace is skipped even inside a group of four, and the groups still line up: TWFu and
    // TQ== give Man and M.
    EXPECT_EQ(DecodeBase64(" TW\nFu\tTQ== "), "ManM");
    // A single leftover character holds six bits, too few for a byte, so T and TWFuT fail. Padding
    // is either complete or absent, which rules out TQ=, and nothing may follow it. The URL-safe
    // signs - and _ are not part of this alphabet.
    for (const char* bad : {"T", "TWFuT", "TQ=", "T===", "=TWE", "TQ==TQ==", "TW-u", "TW_u", "TWFu!"})
        EXPECT_FALSE(DecodeBase64(bad)) << bad;
}

}  // namespace
