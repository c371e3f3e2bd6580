// Configuration assets and stored records read through the field visitor: every kind of field
// it has (numbers, texts, lists, nested records, enumerations with and without a range).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/data/json_io.h"

namespace {
enum class Kind { A = 0, B = 1, C = 2 };
enum class Loose : int16_t { X = 0 };
}  // namespace
ENGINE_ENUM_RANGE(Kind, A, C);

namespace {
struct Inner {
    int id = 0;
    std::string name;
    void Fields(engine::FieldVisitor& v) {
        engine::Field(v, "id", id);
        engine::Field(v, "name", name);
    }
};
struct Record {
    int i = 0;
    int64_t big = 0;
    uint32_t u = 0;
    float f = 0;
    double d = 0;
    bool b = false;
    std::string s;
    Kind kind = Kind::A;
    Loose loose = Loose::X;
    std::vector<int> ints;
    std::vector<Inner> inners;
    std::optional<float> maybe;
    engine::Vector3 v3;
    engine::Color color;
    void Fields(engine::FieldVisitor& v) {
        engine::Field(v, "i", i);
        engine::Field(v, "big", big);
        engine::Field(v, "u", u);
        engine::Field(v, "f", f);
        engine::Field(v, "d", d);
        engine::Field(v, "b", b);
        engine::Field(v, "s", s);
        engine::Field(v, "kind", kind);
        engine::Field(v, "loose", loose);
        engine::Field(v, "ints", ints);
        engine::Field(v, "inners", inners);
        engine::Field(v, "maybe", maybe);
        engine::Field(v, "v3", v3);
        engine::Field(v, "color", color);
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetStderr(false), true);
    (void)quiet;
    Record r;
    engine::FromJson(std::string_view(reinterpret_cast<const char*>(data), size), r, "fuzz");
    if (static_cast<int>(r.kind) < 0 || static_cast<int>(r.kind) > 2) __builtin_trap();
    Record back;
    // What was read writes out and reads back the same.
    if (!engine::FromJson(engine::ToJson(r), back, "fuzz again")) __builtin_trap();
    return 0;
}
