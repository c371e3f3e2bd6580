#pragma once
// Templates: trees of scene objects authored as data (every scene file is one too).
//
//   {"$type": "Template", "root": {
//      "name": "Item", "tag": "Untagged", "active": true,
//      "transform": {"position": [0, 0, 0], "rotation": 0, "scale": [1, 1, 1]},
//      "components": [{"type": "ItemObj", "_minDist": 0.2, "_parts": ["Parts/Hull"]}],
//      "children": [ ... ] }}
//
// A scene file is {"$type": "Scene", "objects": [ ... ]}. A reference field names an object
// by its path inside the file ("Parts/Hull", "" for a template's root; a scene's paths begin
// with a root object's name), optionally followed by ":Type" to pick a component type. A
// resource field names a store path. References are resolved after the whole tree exists
// and before any life-cycle call; then Awake and OnEnable run for active objects.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene_object.h"

namespace engine {

class Template {
public:
    // The deepest nesting of objects built, counted through templates put under the objects
    // of others (the deepest authored file has 13 levels). A deeper file is not loaded, and a
    // template that would go deeper under its parent is not built.
    static constexpr int kMaxLevels = 64;
    ~Template();
    // Null (logged) when the text is not a template or scene.
    static std::shared_ptr<Template> Parse(std::string_view text, std::string name);
    // A snapshot of a living tree, used to copy it.
    static std::shared_ptr<Template> FromObject(SceneObject& root);

    const std::string& Name() const;
    bool IsScene() const;
    size_t ObjectCount() const;
    // The compact JSON text of the template.
    std::string Text() const;

    struct Impl;
    const Impl& GetImpl() const { return *_impl; }
    Impl& MutableImpl() { return *_impl; }

    // An empty template; Parse and FromObject fill one in.
    Template();

private:
    std::unique_ptr<Impl> _impl;
};

// Builds a fresh copy of the template's root under parent (keeping the root's authored local
// values, or its world values with worldPositionStays). Returns null for a scene template.
SceneObject* Instantiate(const Template& tpl, Transform* parent = nullptr,
                         bool worldPositionStays = false);
// The copy's root component of type T (null when the root has none).
template <class T>
T* Instantiate(const std::shared_ptr<Template>& tpl, Transform* parent = nullptr,
               bool worldPositionStays = false) {
    if (!tpl) return nullptr;
    SceneObject* obj = Instantiate(*tpl, parent, worldPositionStays);
    return obj ? obj->GetComponent<T>() : nullptr;
}
// A copy of a living object; references inside the copied tree point into the copy, others
// keep pointing where they did.
SceneObject* Instantiate(SceneObject& original, Transform* parent = nullptr,
                         bool worldPositionStays = false);
template <class T>
T* InstantiateCopy(T& component, Transform* parent = nullptr, bool worldPositionStays = false) {
    SceneObject* obj = Instantiate(component.GetSceneObject(), parent, worldPositionStays);
    return obj ? obj->template GetComponent<T>() : nullptr;
}
// Creates every root object of a scene template in the current scene.
std::vector<SceneObject*> InstantiateScene(const Template& scene);

// Scene files come from the resource store at "Scenes/<name>".
void InstallSceneFileSource();
// Registers the Template loader with the resource store.
void RegisterTemplateLoader();

}  // namespace engine
