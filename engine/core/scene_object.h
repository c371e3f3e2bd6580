#pragma once
// Scene objects: a name, a tag, an active flag, a transform and components. Objects are
// owned by the engine (by the scene that created them, or by the set that survives scene
// loads); code holds them through Ref<SceneObject> across frames.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class SceneObject final : public Object {
public:
    enum class Kind { Plain, Rect };

    // A new, active object at the root of the current scene (or under parent, keeping its
    // local values). Its components get Awake at once as they are added.
    static SceneObject* Create(std::string name, Transform* parent = nullptr,
                               Kind kind = Kind::Plain);
    // The first active object with that name, in any loaded scene.
    static SceneObject* Find(std::string_view name);
    // The first active object with that tag.
    static SceneObject* FindWithTag(std::string_view tag);
    static std::vector<SceneObject*> FindAllWithTag(std::string_view tag);
    // The first component of type T on an active object, in any loaded scene.
    template <class T>
    static T* FindObjectOfType();
    // Every active object, in creation order.
    static std::vector<SceneObject*> ActiveObjects();

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }

    bool ActiveSelf() const { return _active; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    Transform& GetTransform() const { return *_transform; }
    // The transform as a rectangle transform, or null for a plain object.
    RectTransform* GetRectTransform() const;

    template <class T>
    T* AddComponent();
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    bool IsPersistent() const { return _persistent; }
    // Scene load generation this object belongs to (persistent objects keep theirs).
    uint64_t SceneHandle() const { return _scene; }
    bool IsDestroying() const { return _destroying; }

    // Engine internal: adds a component made elsewhere (the template loader). When awake is
    // false the caller activates the tree itself once every field is in place.
    Component* AttachComponent(std::unique_ptr<Component> c, uint32_t callbacks, bool awake);
    // Engine internal: replaces a plain transform by a rectangle transform.
    RectTransform* MakeRect();

private:
    friend class World;
    friend class Transform;
    SceneObject(std::string name, Kind kind);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    std::string _name;
    std::string _tag = "Untagged";
    bool _active = true;
    bool _persistent = false;
    bool _destroying = false;
    uint64_t _scene = 0;
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
};

// Destroys the object (its children too) at the end of the frame: it and its components stay
// usable for the rest of the frame; then OnDisable and OnDestroy run once and every Ref to
// them reads null. With a delay, after that many seconds of scaled time.
void Destroy(SceneObject* obj, float delaySeconds = 0);
void Destroy(Component* component, float delaySeconds = 0);
// Runs the destroy callbacks now; every Ref reads null at once. The memory is freed at the
// end of the frame, so a component may do this to its own object.
void DestroyNow(SceneObject* obj);
void DestroyNow(Component* component);
// Marks the object's root as one that survives scene loads.
void KeepAcrossLoads(SceneObject* obj);

// --- templates ------------------------------------------------------------------------

template <class T>
T* SceneObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component type");
    if constexpr (std::is_same_v<T, RectTransform>) {
        return MakeRect();
    } else {
        return static_cast<T*>(AttachComponent(std::make_unique<T>(), CallbackMaskOf<T>(), true));
    }
}

template <class T>
T* SceneObject::GetComponent() const {
    for (auto& c : _components)
        if (c && !c->_detached)
            if (T* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : _components)
        if (c && !c->_detached)
            if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
void SceneObject::CollectInChildren(std::vector<T*>& out, bool includeInactive,
                                    bool firstOnly) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (auto& c : _components)
        if (c && !c->_detached)
            if (T* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
                if (firstOnly) return;
            }
    for (Transform* child : _transform->Children()) {
        child->GetSceneObject().CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T>
T* SceneObject::FindObjectOfType() {
    for (SceneObject* o : ActiveObjects())
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return _object->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return _object->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _object->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return _object->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace engine
