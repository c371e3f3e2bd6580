/*
 * Carries one walk over a record's fields into or out of an ordered JSON tree. Both visitors keep
 * a stack of open containers: a Begin call that returns true pushes one and needs its End call,
 * while false pushes nothing. Inside an object a member goes by name, inside an array by position.
 * The reader counts and logs values of the wrong kind, and queues references for its owner to
 * resolve later.
 */
#include "engine/data/json_visitors.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine::detail {

// Widening 0.1f directly gives 0.10000000149011612, which would land in the file. Going through
// the shortest text that still names the float, "0.1", gives the double 0.1 instead. NaN and
// infinity become 0.
double ShortestDouble(float f) {
    if (!std::isfinite(f)) return 0.0;
    char buf[32];
    // The shortest text of a float fits easily in 32 characters, leaving room for the terminator,
    // which to_chars does not write and strtod needs.
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    *res.ptr = '\0';
    return std::strtod(buf, nullptr);
}

void VisitFloats(FieldVisitor& v, std::string_view name, float* values, size_t count) {
    // The reader replaces n with the length of the list in the file; the writer leaves it alone.
    // With count 3, a file list of two sets the first two values and keeps the third; of a list of
    // five the last two are ignored.
    size_t n = count;
    if (!v.BeginArray(name, n)) return;
    for (size_t i = 0; i < count && (i < n || !v.Reading()); ++i) {
        double d = v.Reading() ? values[i] : ShortestDouble(values[i]);
        if (v.Float("", d)) values[i] = static_cast<float>(d);
    }
    v.EndArray();
}

// --- reader ----------------------------------------------------------------------------

JsonReader::JsonReader(const ojson& root, std::string context, std::vector<PendingRef>* refs,
                       const std::vector<std::shared_ptr<void>>* resources)
    : _context(std::move(context)), _refs(refs), _resources(resources) {
    // The root frame has an empty label, so FieldPath starts at index 1. Frames point into the
    // caller's tree, which must outlive the reader.
    _stack.push_back({&root, 0, {}});
}

// Looks without moving the cursor. In an array the name is ignored and the next element is
// returned, or null past the end.
const ojson* JsonReader::Peek(std::string_view name) {
    Frame& f = _stack.back();
    if (f.node->is_array()) return f.next < f.node->size() ? &(*f.node)[f.next] : nullptr;
    if (f.node->is_object()) {
        auto it = f.node->find(std::string(name));
        return it == f.node->end() ? nullptr : &*it;
    }
    return nullptr;
}

const ojson* JsonReader::Take(std::string_view name) {
    const ojson* n = Peek(name);
    Frame& f = _stack.back();
    // The cursor moves on whatever the element's kind, so one bad element does not shift those
    // after it. Each element must therefore be taken exactly once.
    if (f.node->is_array() && f.next < f.node->size()) ++f.next;
    return n;
}

// The member as it stands in the file: "_items[2].name".
std::string JsonReader::FieldPath(std::string_view name) const {
    std::string path;
    for (size_t i = 1; i < _stack.size(); ++i) {
        const std::string& label = _stack[i].label;
        if (!path.empty() && label.front() != '[') path += '.';
        path += label;
    }
    std::string last = Label(name);
    if (!path.empty() && last.front() != '[') path += '.';
    return path + last;
}

std::string JsonReader::Label(std::string_view name) const {
    if (!name.empty()) return std::string(name);
    const Frame& f = _stack.back();
    // Take has already moved the cursor, so the element being read is one behind it: after the
    // third element next is 3 and the label is "[2]".
    return "[" + std::to_string(f.next == 0 ? 0 : f.next - 1) + "]";
}

// For a value of the wrong kind. The readers below mostly treat null as a missing member and do
// not report it.
void JsonReader::Problem(std::string_view name, const char* expected) {
    ++_problems;
    Log::Warning(_context, ": field '", FieldPath(name), "' is not ", expected, "; its default is kept");
}

void JsonReader::Refuse(std::string_view name, std::string_view why) {
    ++_problems;
    Log::Warning(_context, ": field '", FieldPath(name), "' must be ", why, "; its default is kept");
}

bool JsonReader::Int(std::string_view name, int64_t& v) {
    const ojson* n = Take(name);
    if (!n) return false;
    if (n->is_number_integer()) {
        v = n->get<int64_t>();
        return true;
    }
    if (n->is_number_float()) {
        double d = n->get<double>();
        // The bound lies just under the int64_t limit of about 9.22e18, so the cast cannot
        // overflow. 3.0 reads as 3, while 3.5 is reported.
        if (std::trunc(d) == d && std::fabs(d) < 9.2e18) {
            v = static_cast<int64_t>(d);
            return true;
        }
    }
    if (n->is_boolean()) {
        v = n->get<bool>() ? 1 : 0;
        return true;
    }
    if (!n->is_null()) Problem(name, "an integer");
    return false;
}

bool JsonReader::UInt(std::string_view name, uint64_t& v) {
    int64_t x = 0;
    // Peek first, because Int takes the element itself: taking it here as well would skip one in
    // an array. Unsigned values are read directly so that those above the int64_t maximum survive;
    // whole floats and booleans go through Int.
    const ojson* n = Peek(name);
    if (n && n->is_number_unsigned()) {
        Take(name);
        v = n->get<uint64_t>();
        return true;
    }
    if (!Int(name, x)) return false;
    if (x < 0) {
        Problem(name, "a non-negative integer");
        return false;
    }
    v = static_cast<uint64_t>(x);
    return true;
}

bool JsonReader::Float(std::string_view name, double& v) {
    const ojson* n = Take(name);
    if (!n) return false;
    if (n->is_number()) {
        double d = n->get<double>();
        // No authored size, scale or time comes near this; past it a file could make a frame
        // take seconds or allocate gigabytes.
        if (!std::isfinite(d) || std::fabs(d) > kMaxAuthoredNumber) {
            Refuse(name, "a number between -1000000 and 1000000");
            return false;
        }
        v = d;
        return true;
    }
    if (!n->is_null()) Problem(name, "a number");
    return false;
}

bool JsonReader::Bool(std::string_view name, bool& v) {
    const ojson* n = Take(name);
    if (!n) return false;
    if (n->is_boolean()) {
        v = n->get<bool>();
        return true;
    }
    // Any integer other than 0 counts as true; a float such as 1.0 is reported.
    if (n->is_number_integer()) {
        v = n->get<int64_t>() != 0;
        return true;
    }
    if (!n->is_null()) Problem(name, "a boolean");
    return false;
}

bool JsonReader::String(std::string_view name, std::string& v) {
    const ojson* n = Take(name);
    if (!n) return false;
    if (n->is_string()) {
        v = n->get<std::string>();
        return true;
    }
    // Unlike in the number readers, null is a value here: it empties the text rather than keeping
    // the default.
    if (n->is_null()) {
        v.clear();
        return true;
    }
    Problem(name, "a text");
    return false;
}

// Takes the element only when it is null, so after false the caller can still read the same
// element with another call.
bool JsonReader::IsNull(std::string_view name) {
    const ojson* n = Peek(name);
    if (n && n->is_null()) {
        Take(name);
        return true;
    }
    return false;
}

bool JsonReader::BeginObject(std::string_view name) {
    const ojson* n = Take(name);
    if (!n) return false;
    if (!n->is_object()) {
        if (!n->is_null()) Problem(name, "an object");
        return false;
    }
    // Label runs before the push, so an array index comes from the parent's cursor and not from
    // the new frame.
    _stack.push_back({n, 0, Label(name)});
    return true;
}
void JsonReader::EndObject() { _stack.pop_back(); }

bool JsonReader::BeginArray(std::string_view name, size_t& size) {
    const ojson* n = Take(name);
    if (!n) return false;
    if (!n->is_array()) {
        if (!n->is_null()) Problem(name, "a list");
        return false;
    }
    // Set only on success; it is the file's count, which may differ from what the caller holds.
    size = n->size();
    _stack.push_back({n, 0, Label(name)});
    return true;
}
void JsonReader::EndArray() { _stack.pop_back(); }

void JsonReader::Reference(std::string_view name, RefSlot slot) {
    const ojson* n = Take(name);
    if (!n) return;
    PendingRef ref;
    ref.slot = slot;
    if (n->is_null()) {
        slot.assign(slot.field, nullptr, {});
        return;
    }
    if (n->is_string()) {
        std::string s = n->get<std::string>();
        // The last colon splits path from type: "Root/Door:Hinge" gives path "Root/Door" and type
        // "Hinge". Earlier colons stay in the path.
        size_t colon = s.rfind(':');
        if (colon != std::string::npos) {
            ref.typeName = s.substr(colon + 1);
            s.resize(colon);
        }
        ref.path = std::move(s);
    } else if (n->is_object() && n->contains("$id") && n->at("$id").is_array() &&
               n->at("$id").size() == 2 &&
               n->at("$id")[0].is_number_unsigned() && n->at("$id")[1].is_number_unsigned()) {
        ref.direct = ObjectId{n->at("$id")[0].get<uint32_t>(), n->at("$id")[1].get<uint32_t>()};
        if (n->contains("type") && n->at("type").is_string())
            ref.typeName = n->at("type").get<std::string>();
    } else {
        Problem(name, "a reference (an object path)");
        return;
    }
    // Only null is assigned at once. A path or id waits in the list, and without a list the slot
    // is left untouched.
    if (_refs) _refs->push_back(std::move(ref));
}

void JsonReader::Resource(std::string_view name, ResourceSlot slot) {
    const ojson* n = Take(name);
    if (!n) return;
    // Null and an empty text both mean no resource, and both reach the loader as an empty path.
    if (n->is_null() || (n->is_string() && n->get<std::string>().empty())) {
        slot.load(slot.field, "");
        return;
    }
    if (n->is_object() && n->contains("$res") && n->at("$res").is_number_unsigned()) {
        size_t i = n->at("$res").get<size_t>();
        // The index refers to the table a writer filled. Without a table, or with an index past
        // its end, the field keeps its value.
        if (_resources && i < _resources->size() && slot.set) slot.set(slot.field, (*_resources)[i]);
        return;
    }
    if (!n->is_string()) {
        Problem(name, "a resource path");
        return;
    }
    slot.load(slot.field, n->get<std::string>());
}

// --- writer ----------------------------------------------------------------------------

JsonWriter::JsonWriter(ojson& root, PathOf pathOf, bool allowDirect,
                       std::vector<std::shared_ptr<void>>* resources)
    : _pathOf(std::move(pathOf)), _allowDirect(allowDirect), _resources(resources) {
    // An existing object keeps its members and gains new ones; a root of another kind is replaced.
    if (!root.is_object()) root = ojson::object();
    _stack.push_back(&root);
}

// Appends in an array, where the name is ignored; in an object a second value under the same name
// replaces the first.
void JsonWriter::Put(std::string_view name, ojson value) {
    ojson* top = _stack.back();
    if (top->is_array())
        top->push_back(std::move(value));
    else
        (*top)[std::string(name)] = std::move(value);
}

bool JsonWriter::Int(std::string_view name, int64_t& v) {
    Put(name, v);
    return true;
}
bool JsonWriter::UInt(std::string_view name, uint64_t& v) {
    Put(name, v);
    return true;
}
bool JsonWriter::Float(std::string_view name, double& v) {
    // JSON has no NaN or infinity; the library would write null, which the reader treats as
    // missing.
    Put(name, std::isfinite(v) ? v : 0.0);
    return true;
}
bool JsonWriter::Bool(std::string_view name, bool& v) {
    Put(name, v);
    return true;
}
bool JsonWriter::String(std::string_view name, std::string& v) {
    Put(name, v);
    return true;
}
void JsonWriter::WriteNull(std::string_view name) { Put(name, nullptr); }

bool JsonWriter::BeginObject(std::string_view name) {
    ojson* top = _stack.back();
    if (top->is_array()) {
        top->push_back(ojson::object());
        // This pointer holds only while the parent does not grow, since growth can move its
        // children. That is kept because values go only to the top of the stack, so the parent
        // gains nothing until this child is closed.
        _stack.push_back(&top->back());
    } else {
        ojson& slot = (*top)[std::string(name)];
        slot = ojson::object();
        _stack.push_back(&slot);
    }
    return true;
}
void JsonWriter::EndObject() { _stack.pop_back(); }

// The size is neither used nor changed; the array grows as elements are put.
bool JsonWriter::BeginArray(std::string_view name, size_t&) {
    ojson* top = _stack.back();
    if (top->is_array()) {
        top->push_back(ojson::array());
        _stack.push_back(&top->back());
    } else {
        ojson& slot = (*top)[std::string(name)];
        slot = ojson::array();
        _stack.push_back(&slot);
    }
    return true;
}
void JsonWriter::EndArray() { _stack.pop_back(); }

void JsonWriter::Reference(std::string_view name, RefSlot slot) {
    SceneObject* target = slot.target ? slot.target(slot.field) : nullptr;
    if (!target) {
        Put(name, nullptr);
        return;
    }
    std::string type = slot.targetType ? slot.targetType(slot.field) : std::string{};
    std::string path;
    if (_pathOf && _pathOf(target, path)) {
        // The same "path:type" form that the reader splits at its last colon; the type is left off
        // when empty.
        Put(name, type.empty() ? path : path + ":" + type);
        return;
    }
    if (_allowDirect) {
        ObjectId id = slot.targetId(slot.field);
        ojson o = ojson::object();
        o["$id"] = ojson::array({id.index, id.generation});
        Put(name, std::move(o));
        return;
    }
    Put(name, nullptr);
}

void JsonWriter::Resource(std::string_view name, ResourceSlot slot) {
    std::string p = slot.path ? slot.path(slot.field) : std::string{};
    if (!p.empty()) {
        Put(name, p);
        return;
    }
    std::shared_ptr<void> res = slot.get ? slot.get(slot.field) : nullptr;
    if (res && _resources) {
        ojson o = ojson::object();
        // The index is the table's size before the push, so the first such resource is written as
        // 0.
        o["$res"] = _resources->size();
        _resources->push_back(std::move(res));
        Put(name, std::move(o));
        return;
    }
    Put(name, nullptr);
}

}  // namespace engine::detail
