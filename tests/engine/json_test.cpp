/*
 * Checks the JSON reader and writer on small structs that list their members in a Fields method.
 * The same Fields serves both ways: ToJson visits it to write the text, FromJson to fill an object
 * that already holds values. The tests cover the exact text, the round trip, bad input and
 * optional members.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/data/fields.h"
#include "engine/data/json_io.h"

using namespace engine;

namespace {

// The gap between the values shows that an enum is written as its number: b comes out as 5, not as
// its position 1.
enum class Model { a = 0, b = 5 };

struct Car {
    Model Id = Model::a;
    int backwheel = 0;
    int headwheel = 0;
    int door = -1;
    // The order of these calls is the order of the members in the text.
    void Fields(FieldVisitor& v) {
        Field(v, "Id", Id);
        Field(v, "backwheel", backwheel);
        Field(v, "headwheel", headwheel);
        Field(v, "door", door);
    }
};

struct Garage {
    std::vector<Car> _carsInfo;
    std::vector<std::vector<int>> grid;
    std::string name;
    float ratio = 0.2f;
    Vector2 offset{0.5f, -1};
    void Fields(FieldVisitor& v) {
        Field(v, "_carsInfo", _carsInfo);
        Field(v, "grid", grid);
        Field(v, "name", name);
        Field(v, "ratio", ratio);
        Field(v, "offset", offset);
    }
};

TEST(Json, CompactTextInMemberOrderWithNestedArrays) {
    Garage g;
    g._carsInfo = {{Model::b, 3, 3, 1}, {Model::a, 1, 2, -1}};
    // Only rows 0 and 2 are filled, so row 1 has to come out as an empty array.
    g.grid.resize(3);
    g.grid[0] = {1, 2};
    g.grid[2].push_back(3);
    g.name = "a \"quoted\" name";
    // Floats keep a decimal part, so -1 is written as -1.0 while the integer door stays -1, and
    // 0.2f is written in its short form.
    EXPECT_EQ(ToJson(g),
              "{\"_carsInfo\":[{\"Id\":5,\"backwheel\":3,\"headwheel\":3,\"door\":1},"
              "{\"Id\":0,\"backwheel\":1,\"headwheel\":2,\"door\":-1}],"
              "\"grid\":[[1,2],[],[3]],\"name\":\"a \\\"quoted\\\" name\","
              "\"ratio\":0.2,\"offset\":[0.5,-1.0]}");
}

TEST(Json, ReadsBackWhatItWrote) {
    Garage g;
    g._carsInfo = {{Model::b, 3, 3, 1}};
    g.grid = {{7}};
    g.ratio = 1.3f;
    std::string text = ToJson(g);
    Garage back;
    ASSERT_TRUE(FromJson(text, back));
    // Garage has no equality operator, so the two objects are compared through their text.
    EXPECT_EQ(ToJson(back), text);
    EXPECT_EQ(back.ratio, 1.3f);
}

TEST(Json, BadInputKeepsDefaultsAndSaysSo) {
    LogCapture log;
    Garage g;
    g.name = "kept";
    // The third argument is a label for the log, which the next check looks for.
    EXPECT_FALSE(FromJson("not json", g, "p_Cars"));
    EXPECT_TRUE(log.Contains("p_Cars"));
    EXPECT_EQ(g.name, "kept");
    // A member of the wrong kind keeps its value; the rest is read.
    EXPECT_FALSE(FromJson(R"({"_carsInfo": "junk", "name": "new", "ratio": "x"})", g, "p_Cars"));
    EXPECT_TRUE(g._carsInfo.empty());
    // A false result does not mean an untouched object: the good member was still stored.
    EXPECT_EQ(g.name, "new");
    EXPECT_EQ(g.ratio, 0.2f);
    // Missing members are no problem.
    EXPECT_TRUE(FromJson("{}", g));
    EXPECT_EQ(g.name, "new");
}

// An optional member read from text: absent stays none (a pack without a ground line is not
// one at 0), null clears it, a value sets it.
TEST(Json, AnAbsentOptionalMemberStaysNone) {
    struct Pack {
        std::optional<float> line;
        std::optional<std::string> tag;
        void Fields(FieldVisitor& v) {
            Field(v, "line", line);
            Field(v, "tag", tag);
        }
    };
    Pack p;
    ASSERT_TRUE(FromJson("{}", p));
    EXPECT_FALSE(p.line.has_value());
    EXPECT_FALSE(p.tag.has_value());
    ASSERT_TRUE(FromJson(R"({"line": 0.25, "tag": "x"})", p));
    EXPECT_EQ(p.line, 0.25f);
    EXPECT_EQ(p.tag, "x");
    ASSERT_TRUE(FromJson(R"({"line": null})", p));
    EXPECT_FALSE(p.line.has_value());
    // The last text has no tag, so the value from the read before it stays.
    EXPECT_EQ(p.tag, "x");
}

}  // namespace
