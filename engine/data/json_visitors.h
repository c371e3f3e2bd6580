#pragma once
// Internal to engine/data: the field visitors over nlohmann's ordered JSON. Include this only
// from .cpp files (json.hpp is heavy).

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/data/field_visitor.h"

namespace engine::detail {

using ojson = nlohmann::ordered_json;

// The largest magnitude an authored or stored number may have.
constexpr double kMaxAuthoredNumber = 1e6;

// A reference read from a file, resolved once the whole tree exists.
struct PendingRef {
    RefSlot slot;
    std::string path;      // object path inside the file
    std::string typeName;  // optional component type
    ObjectId direct;       // a reference to a living object outside the file (copies)
};

class JsonReader final : public FieldVisitor {
public:
    // refs may be null: references are then resolved against nothing (left empty).
    JsonReader(const ojson& root, std::string context, std::vector<PendingRef>* refs = nullptr,
               const std::vector<std::shared_ptr<void>>* resources = nullptr);

    bool Reading() const override { return true; }
    bool Int(std::string_view name, int64_t& v) override;
    bool UInt(std::string_view name, uint64_t& v) override;
    bool Float(std::string_view name, double& v) override;
    bool Bool(std::string_view name, bool& v) override;
    bool String(std::string_view name, std::string& v) override;
    bool IsNull(std::string_view name) override;
    void WriteNull(std::string_view) override {}
    bool BeginObject(std::string_view name) override;
    void EndObject() override;
    bool BeginArray(std::string_view name, size_t& size) override;
    void EndArray() override;
    void Reference(std::string_view name, RefSlot slot) override;
    void Resource(std::string_view name, ResourceSlot slot) override;
    void Refuse(std::string_view name, std::string_view why) override;

    int Problems() const { return _problems; }

private:
    struct Frame {
        const ojson* node;
        size_t next = 0;
        std::string label;  // the member or element this frame was entered through
    };
    std::string FieldPath(std::string_view name) const;
    std::string Label(std::string_view name) const;
    const ojson* Take(std::string_view name);
    const ojson* Peek(std::string_view name);
    void Problem(std::string_view name, const char* expected);

    std::vector<Frame> _stack;
    std::string _context;
    std::vector<PendingRef>* _refs;
    const std::vector<std::shared_ptr<void>>* _resources;
    int _problems = 0;
};

class JsonWriter final : public FieldVisitor {
public:
    // pathOf turns a referenced scene object into its path inside the written tree; when it
    // returns nothing the reference is written as a direct id (copies) or null.
    using PathOf = std::function<bool(SceneObject*, std::string& path)>;
    // With a resource table, resources that have no store path (made at run time) are kept
    // in it and written as their index, so that a copy shares them.
    explicit JsonWriter(ojson& root, PathOf pathOf = nullptr, bool allowDirect = false,
                        std::vector<std::shared_ptr<void>>* resources = nullptr);

    bool Reading() const override { return false; }
    bool Int(std::string_view name, int64_t& v) override;
    bool UInt(std::string_view name, uint64_t& v) override;
    bool Float(std::string_view name, double& v) override;
    bool Bool(std::string_view name, bool& v) override;
    bool String(std::string_view name, std::string& v) override;
    bool IsNull(std::string_view) override { return false; }
    void WriteNull(std::string_view name) override;
    bool BeginObject(std::string_view name) override;
    void EndObject() override;
    bool BeginArray(std::string_view name, size_t& size) override;
    void EndArray() override;
    void Reference(std::string_view name, RefSlot slot) override;
    void Resource(std::string_view name, ResourceSlot slot) override;

private:
    void Put(std::string_view name, ojson value);
    std::vector<ojson*> _stack;
    PathOf _pathOf;
    bool _allowDirect;
    std::vector<std::shared_ptr<void>>* _resources;
};


}  // namespace engine::detail
