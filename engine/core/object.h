#pragma once
// Every scene object and component is an engine::Object with a generation-checked id.
// Code that remembers another object keeps a Ref<T>, never a raw pointer: a Ref reads
// null as soon as its target has been destroyed, so a stale reference simply does nothing.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

struct ObjectId {
    uint32_t index = 0;       // slot in the registry; 0 is never used
    uint32_t generation = 0;  // bumped every time the slot is freed
    constexpr bool operator==(const ObjectId&) const = default;
    constexpr bool IsNull() const { return index == 0; }
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return _id; }
    // False once the object has been destroyed (its callbacks ran); the memory itself may
    // still exist until the end of the frame.
    bool IsAlive() const;

private:
    friend class ObjectRegistry;
    ObjectId _id;
};

// Main-thread registry of living objects.
class ObjectRegistry {
public:
    static Object* Resolve(ObjectId id);
    // Makes every Ref to the object read null from now on (the object keeps running its
    // remaining destroy callbacks; its memory is freed by its owner).
    static void Retire(Object* obj);
    static size_t LiveCount();

private:
    friend class Object;
    static ObjectId Add(Object* obj);
    static void Remove(ObjectId id);
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT
    Ref(T* p) { Assign(p); }  // NOLINT: a Ref is made from a pointer where one is at hand
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {  // NOLINT
        Assign(static_cast<T*>(other.Get()));
    }

    T* Get() const {
        Object* o = ObjectRegistry::Resolve(_id);
        if (!o) return nullptr;
        if constexpr (std::is_base_of_v<Object, T>) {
            return static_cast<T*>(o);
        } else {
            return dynamic_cast<T*>(o);
        }
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    ObjectId Id() const { return _id; }
    void Reset() { _id = {}; }

private:
    void Assign(T* p) {
        if (!p) {
            _id = {};
            return;
        }
        if constexpr (std::is_base_of_v<Object, T>) {
            _id = static_cast<const Object*>(p)->Id();
        } else {
            const Object* o = dynamic_cast<const Object*>(p);
            _id = o ? o->Id() : ObjectId{};
        }
    }
    ObjectId _id;
};

// Resolves a list of Refs, dropping the ones whose target is gone.
template <class T>
std::vector<T*> Alive(const std::vector<Ref<T>>& refs) {
    std::vector<T*> out;
    out.reserve(refs.size());
    for (auto& r : refs)
        if (T* p = r.Get()) out.push_back(p);
    return out;
}

}  // namespace engine
