/*
 * Builds a RefSlot whose functions read and set one Ref<T> through an untyped pointer, so that the
 * slot's user need not know T; the slot holds the field's address, so the field must outlive it.
 */
#pragma once
// How Ref<T> fields take part in the field visitor.

#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"

namespace engine::detail {

template <class T>
RefSlot MakeRefSlot(Ref<T>& ref) {
    RefSlot s;
    s.field = &ref;
    s.assign = [](void* f, SceneObject* obj, std::string_view typeName) -> bool {
        auto& r = *static_cast<Ref<T>*>(f);
        if (!obj) {
            r = nullptr;
            return true;
        }
        if constexpr (std::is_same_v<T, SceneObject>) {
            r = obj;
            return true;
        } else {
            // The first live component that casts to T wins. A typeName, when given, must also
            // match exactly, which tells several subclasses on one object apart.
            for (auto& c : obj->Components()) {
                if (!c || !c->IsAlive()) continue;
                if (T* t = dynamic_cast<T*>(c.get())) {
                    if (!typeName.empty() && typeName != c->TypeName()) continue;
                    r = t;
                    return true;
                }
            }
            // No match leaves the field as it was.
            return false;
        }
    };
    s.assignDirect = [](void* f, Object* obj) -> bool {
        auto& r = *static_cast<Ref<T>*>(f);
        T* t = dynamic_cast<T*>(obj);
        // Unlike assign, a failed cast clears the field; a null obj does too and also returns
        // false.
        r = t;
        return t != nullptr;
    };
    s.target = [](const void* f) -> SceneObject* {
        T* t = static_cast<const Ref<T>*>(f)->Get();
        if (!t) return nullptr;
        if constexpr (std::is_same_v<T, SceneObject>) {
            return t;
        } else {
            auto* c = dynamic_cast<Component*>(t);
            return c ? &c->GetSceneObject() : nullptr;
        }
    };
    s.targetType = [](const void* f) -> std::string {
        if constexpr (std::is_same_v<T, SceneObject>) {
            // A scene object needs no component name, and assign ignores typeName for it.
            return {};
        } else {
            T* t = static_cast<const Ref<T>*>(f)->Get();
            auto* c = t ? dynamic_cast<Component*>(t) : nullptr;
            return c ? std::string(c->TypeName()) : std::string{};
        }
    };
    s.targetId = [](const void* f) -> ObjectId { return static_cast<const Ref<T>*>(f)->Id(); };
    return s;
}

}  // namespace engine::detail
