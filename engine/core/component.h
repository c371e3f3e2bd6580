#pragma once
// Components: behaviour attached to a scene object. The engine drives the life-cycle
// phases; a component overrides only the ones it needs (none of them has to call a base).

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class SceneObject;
class Transform;
class FieldVisitor;

namespace Callback {
enum : uint32_t {
    Update = 1u << 0,
    FixedUpdate = 1u << 1,
    LateUpdate = 1u << 2,
    OnGUI = 1u << 3,
    OnApplicationFocus = 1u << 4,
};
}

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject& GetSceneObject() const { return *_object; }
    Transform& GetTransform() const;
    const std::string& Name() const;
    // The name the type was registered under (or a readable C++ name).
    virtual const char* TypeName() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Starts a routine owned by this component: it runs at once up to its first wait and
    // ends, at the latest, when this component is destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopAllRoutines();

    // Authored fields, read from templates and written when an object is copied.
    virtual void Fields(FieldVisitor&) {}

    // Life-cycle, called by the engine.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // After the object has been created from its template (fields read, references
    // resolved), before Awake. Engine components use it to rebuild derived state.
    virtual void OnFieldsLoaded() {}

private:
    friend class SceneObject;
    friend class World;
    friend class RoutineScheduler;
    SceneObject* _object = nullptr;
    std::vector<RoutineHandle> _routines;
    uint32_t _callbacks = 0;
    bool _enabled = true;
    bool _awoken = false;
    bool _onEnabled = false;  // OnEnable ran and OnDisable did not yet
    bool _started = false;
    bool _destroying = false;
    bool _detached = false;
};

// Which per-frame callbacks a type overrides, so that the frame loop calls only those.
template <class T>
constexpr uint32_t CallbackMaskOf() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>)
        m |= Callback::Update;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&Component::FixedUpdate)>)
        m |= Callback::FixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>)
        m |= Callback::LateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnGUI), decltype(&Component::OnGUI)>)
        m |= Callback::OnGUI;
    if constexpr (!std::is_same_v<decltype(&T::OnApplicationFocus),
                                  decltype(&Component::OnApplicationFocus)>)
        m |= Callback::OnApplicationFocus;
    return m;
}

}  // namespace engine
