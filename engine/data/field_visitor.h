#pragma once
// The field visitor: every component type and serialisable record lists its authored fields
// once, in one Fields(FieldVisitor&) function, by their exact field names:
//
//   void Fields(engine::FieldVisitor& v) override {
//       engine::Field(v, "_minDist", _minDist);
//       engine::Field(v, "_parts", _parts);
//   }
//
// The same function reads templates and configuration assets, writes compact JSON in member
// order, and copies objects. Reading leaves a field untouched when its member is absent.

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class SceneObject;
class Component;
class Template;

// A reference field inside a file, type-erased for the loader.
struct RefSlot {
    void* field = nullptr;
    // Points the field at obj (a scene object, or the fitting component on it; typeName
    // picks a registered type when given). Returns false when obj has nothing fitting.
    bool (*assign)(void* field, SceneObject* obj, std::string_view typeName) = nullptr;
    // Points the field at exactly this living object (copies that refer outside themselves).
    bool (*assignDirect)(void* field, Object* obj) = nullptr;
    // What the field points at now (for writing): its scene object, the component's type
    // name (empty for a scene object) and the target's id.
    SceneObject* (*target)(const void* field) = nullptr;
    std::string (*targetType)(const void* field) = nullptr;
    ObjectId (*targetId)(const void* field) = nullptr;
};

// A resource field: the visitor hands it a path to load, or asks for its path.
struct ResourceSlot {
    void* field = nullptr;
    bool (*load)(void* field, const std::string& path) = nullptr;
    std::string (*path)(const void* field) = nullptr;
    // The resource itself, for copies of objects whose resources were made at run time.
    std::shared_ptr<void> (*get)(const void* field) = nullptr;
    bool (*set)(void* field, const std::shared_ptr<void>& value) = nullptr;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual bool Reading() const = 0;

    // Scalars. `name` is the member name; inside an array it is empty and means "the next
    // element". Each returns false when reading and the member is absent or unusable.
    virtual bool Int(std::string_view name, int64_t& v) = 0;
    virtual bool UInt(std::string_view name, uint64_t& v) = 0;
    virtual bool Float(std::string_view name, double& v) = 0;
    virtual bool Bool(std::string_view name, bool& v) = 0;
    virtual bool String(std::string_view name, std::string& v) = 0;
    // A member that is present and null (reading), or writes null.
    virtual bool IsNull(std::string_view name) = 0;
    virtual void WriteNull(std::string_view name) = 0;

    virtual bool BeginObject(std::string_view name) = 0;
    virtual void EndObject() = 0;
    // Reading sets size to the element count; writing takes it.
    virtual bool BeginArray(std::string_view name, size_t& size) = 0;
    virtual void EndArray() = 0;

    virtual void Reference(std::string_view name, RefSlot slot) = 0;
    virtual void Resource(std::string_view name, ResourceSlot slot) = 0;
    // Reading: the member just read holds a value the field cannot take (logged with where
    // it stands); the field keeps its default.
    virtual void Refuse(std::string_view name, std::string_view why) { (void)name, (void)why; }
};

// The values an enumeration read from files may take, declared once after its definition
// with ENGINE_ENUM_RANGE; a value outside them is refused with the field named. Enumerations
// without a declared range only have to fit their underlying type.
template <class T>
struct EnumRange {
    static constexpr bool known = false;
};
#define ENGINE_ENUM_RANGE(E, first, last)                                              \
    template <>                                                                        \
    struct engine::EnumRange<E> {                                                      \
        static constexpr bool known = true;                                            \
        static constexpr int64_t lo = static_cast<int64_t>(E::first);                  \
        static constexpr int64_t hi = static_cast<int64_t>(E::last);                   \
    }

// --- type traits the dispatch needs ------------------------------------------------------

template <class T>
class Ref;

namespace detail {
template <class T, class = void>
struct HasFields : std::false_type {};
template <class T>
struct HasFields<T, std::void_t<decltype(std::declval<T&>().Fields(std::declval<FieldVisitor&>()))>>
    : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsStdArray : std::false_type {};
template <class T, size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

// Filled in by engine/data/ref_field.h; declared here so that Field() can dispatch.
template <class T>
RefSlot MakeRefSlot(Ref<T>& ref);
template <class T>
ResourceSlot MakeResourceSlot(std::shared_ptr<T>& res);

void VisitFloats(FieldVisitor& v, std::string_view name, float* values, size_t count);
// A float as the shortest decimal that reads back as the same float (0.2f writes as 0.2).
double ShortestDouble(float f);
}  // namespace detail

template <class T>
void Field(FieldVisitor& v, std::string_view name, T& value);

template <class T>
void FieldVector(FieldVisitor& v, std::string_view name, std::vector<T>& value) {
    size_t n = value.size();
    if (!v.BeginArray(name, n)) return;
    if (v.Reading()) value.resize(n);
    for (size_t i = 0; i < n; ++i) {
        if constexpr (std::is_same_v<T, bool>) {
            bool b = value[i];
            Field(v, "", b);
            value[i] = b;
        } else {
            Field(v, "", value[i]);
        }
    }
    v.EndArray();
}

template <class T>
void Field(FieldVisitor& v, std::string_view name, T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        v.Bool(name, value);
    } else if constexpr (std::is_enum_v<T>) {
        int64_t x = static_cast<int64_t>(value);
        if (!v.Int(name, x) && v.Reading()) return;
        if (v.Reading()) {
            using U = std::underlying_type_t<T>;
            int64_t lo = static_cast<int64_t>(std::numeric_limits<U>::min());
            int64_t hi = static_cast<int64_t>(std::min<uint64_t>(std::numeric_limits<U>::max(), INT64_MAX));
            if constexpr (EnumRange<T>::known) {
                lo = EnumRange<T>::lo;
                hi = EnumRange<T>::hi;
            }
            if (x < lo || x > hi) {
                v.Refuse(name, "a value from " + std::to_string(lo) + " to " + std::to_string(hi) +
                                   " (it is " + std::to_string(x) + ")");
                return;
            }
        }
        value = static_cast<T>(x);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        int64_t x = value;
        if (v.Int(name, x)) value = static_cast<T>(x);
    } else if constexpr (std::is_integral_v<T>) {
        uint64_t x = value;
        if (v.UInt(name, x)) value = static_cast<T>(x);
    } else if constexpr (std::is_floating_point_v<T>) {
        double x = value;
        if constexpr (std::is_same_v<T, float>)
            if (!v.Reading()) x = detail::ShortestDouble(value);
        if (v.Float(name, x)) value = static_cast<T>(x);
    } else if constexpr (std::is_same_v<T, std::string>) {
        v.String(name, value);
    } else if constexpr (std::is_same_v<T, Vector2>) {
        detail::VisitFloats(v, name, &value.x, 2);
    } else if constexpr (std::is_same_v<T, Vector3>) {
        detail::VisitFloats(v, name, &value.x, 3);
    } else if constexpr (std::is_same_v<T, Color>) {
        detail::VisitFloats(v, name, &value.r, 4);
    } else if constexpr (std::is_same_v<T, Rect>) {
        detail::VisitFloats(v, name, &value.x, 4);
    } else if constexpr (detail::IsVector<T>::value) {
        FieldVector(v, name, value);
    } else if constexpr (detail::IsStdArray<T>::value) {
        size_t n = value.size();
        if (!v.BeginArray(name, n)) return;
        for (size_t i = 0; i < value.size() && i < n; ++i) Field(v, "", value[i]);
        v.EndArray();
    } else if constexpr (detail::IsOptional<T>::value) {
        if (v.Reading()) {
            if (v.IsNull(name)) {
                value.reset();
                return;
            }
            using Inner = typename T::value_type;
            Inner inner = value.value_or(Inner{});
            // A member that is absent leaves the field as it was (none, unless set before).
            if constexpr (std::is_floating_point_v<Inner>) {
                double x = inner;
                if (v.Float(name, x)) value = static_cast<Inner>(x);
            } else if constexpr (std::is_same_v<Inner, bool>) {
                if (v.Bool(name, inner)) value = inner;
            } else if constexpr (std::is_same_v<Inner, std::string>) {
                if (v.String(name, inner)) value = inner;
            } else {
                Field(v, name, inner);
                value = inner;
            }
        } else if (value) {
            Field(v, name, *value);
        } else {
            v.WriteNull(name);
        }
    } else if constexpr (detail::IsRef<T>::value) {
        v.Reference(name, detail::MakeRefSlot(value));
    } else if constexpr (detail::IsSharedPtr<T>::value) {
        v.Resource(name, detail::MakeResourceSlot(value));
    } else if constexpr (detail::HasFields<T>::value) {
        if (!v.BeginObject(name)) return;
        value.Fields(v);
        v.EndObject();
    } else {
        static_assert(sizeof(T) == 0, "no field visitor for this type");
    }
}

}  // namespace engine
