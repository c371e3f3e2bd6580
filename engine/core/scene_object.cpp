/*
 * Builds scene objects, answers searches over them and runs the first part of a component's life.
 * An object owns its components through unique pointers, the transform among them, while the
 * parent and child links between transforms are plain pointers that must be kept in step by hand.
 * Whether an object counts as active is worked out from those links on each query, so code here
 * first changes a flag or link and then lets World::RefreshActivation act on the result. World
 * also takes over component registration, destruction and the burial of replaced components.
 */
#include "engine/core/scene_object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/core/rect_transform.h"
#include "engine/core/world.h"
#include "engine/data/component_registry.h"

namespace engine {

// The transform goes into _components like any other component, and _transform is a second,
// non-owning pointer to it. Its _object is set by hand because this path does not go through
// AttachComponent.
SceneObject::SceneObject(std::string name, Kind kind) : _name(std::move(name)) {
    std::unique_ptr<Transform> t;
    if (kind == Kind::Rect)
        t = std::make_unique<RectTransform>();
    else
        t = std::make_unique<Transform>();
    t->_object = this;
    _transform = t.get();
    _components.push_back(std::move(t));
}

// The parent link is written on both sides before RefreshActivation, so that ActiveInHierarchy
// already sees an inactive ancestor. An object made under an inactive parent therefore has _active
// true but is not active in the hierarchy.
SceneObject* SceneObject::Create(std::string name, Transform* parent, Kind kind) {
    SceneObject* obj = World::NewObject(std::move(name), kind);
    if (parent) {
        obj->_transform->_parent = parent;
        parent->_children.push_back(obj->_transform);
    }
    World::RefreshActivation(obj);
    return obj;
}

SceneObject* SceneObject::Find(std::string_view name) {
    for (SceneObject* o : World::AllObjects())
        if (o->_name == name && o->ActiveInHierarchy()) return o;
    return nullptr;
}

SceneObject* SceneObject::FindWithTag(std::string_view tag) {
    for (SceneObject* o : World::AllObjects())
        if (o->_tag == tag && o->ActiveInHierarchy()) return o;
    return nullptr;
}

// The result is a snapshot: an object switched on or off later neither enters nor leaves the
// vector.
std::vector<SceneObject*> SceneObject::ActiveObjects() {
    std::vector<SceneObject*> out;
    for (SceneObject* o : World::AllObjects())
        if (o->ActiveInHierarchy()) out.push_back(o);
    return out;
}

std::vector<SceneObject*> SceneObject::FindAllWithTag(std::string_view tag) {
    std::vector<SceneObject*> out;
    for (SceneObject* o : World::AllObjects())
        if (o->_tag == tag && o->ActiveInHierarchy()) out.push_back(o);
    return out;
}

// Walks from the object's own transform to the root, and one inactive object on the way is enough
// for false. With A > B > C and only A switched off, C still has ActiveSelf true, but this returns
// false at the third step.
bool SceneObject::ActiveInHierarchy() const {
    for (const Transform* t = _transform; t; t = t->Parent())
        if (!t->GetSceneObject()._active) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    if (_active == active) return;
    _active = active;
    World::RefreshActivation(this);
}

RectTransform* SceneObject::GetRectTransform() const { return _transform->AsRect(); }

// The component must know its object and be registered before Awake runs. If the object is
// inactive or being destroyed, or awake is false, neither Awake nor OnEnable runs here.
Component* SceneObject::AttachComponent(std::unique_ptr<Component> c, uint32_t callbacks,
                                        bool awake) {
    Component* raw = c.get();
    raw->_object = this;
    _components.push_back(std::move(c));
    World::RegisterComponent(raw, callbacks);
    if (awake && ActiveInHierarchy() && !_destroying) {
        // Awake is user code and may destroy this component or switch its object off, so the id is
        // taken beforehand and resolved before raw is read again. _onEnabled is tested too, since
        // an activation change inside Awake may already have enabled it.
        ObjectId id = raw->Id();
        World::AwakeComponent(raw);
        if (ObjectRegistry::Resolve(id) && raw->_enabled && ActiveInHierarchy() &&
            !raw->_onEnabled) {
            // Set before the call, so that code reached from OnEnable sees the component as
            // enabled and does not enable it a second time. It stays set if OnEnable throws.
            raw->_onEnabled = true;
            try {
                raw->OnEnable();
            } catch (const std::exception& e) {
                Log::Exception("OnEnable of ", raw->TypeName(), " threw: ", e.what());
            }
        }
    }
    return raw;
}

// Swaps the transform object itself, so raw Transform pointers taken earlier do not follow the
// change. Calling it on an object that already has a rectangle transform returns that one
// unchanged.
RectTransform* SceneObject::MakeRect() {
    if (RectTransform* r = _transform->AsRect()) return r;
    auto rect = std::make_unique<RectTransform>();
    Transform* old = _transform;
    rect->_object = this;
    rect->_parent = old->_parent;
    rect->_children = old->_children;
    rect->_localRotation = old->_localRotation;
    rect->_localScale = old->_localScale;
    // The old position is split: a local position of (10, 20, 5) gives z = 5 and an anchored
    // position of (10, 20).
    rect->_localPosition.z = old->_localPosition.z;
    rect->SetAnchoredPosition(old->_localPosition.XY());
    // The parent's entry is overwritten in place rather than removed and added again, which keeps
    // the sibling order.
    if (rect->_parent)
        for (auto& c : rect->_parent->_children)
            if (c == old) c = rect.get();
    for (Transform* child : rect->_children) child->_parent = rect.get();
    // Both sides of the hierarchy now point at the new transform, so the old one must let go of
    // its links before it is retired.
    old->_parent = nullptr;
    old->_children.clear();
    RectTransform* raw = rect.get();
    _transform = raw;
    World::RegisterComponent(raw, 0);
    // The life-cycle flags move across so that the replacement counts as being at the same stage
    // as the old transform instead of starting afresh.
    raw->_awoken = old->_awoken;
    raw->_onEnabled = old->_onEnabled;
    raw->_started = old->_started;
    // The old transform leaves through the normal component path (its Refs read null).
    ObjectRegistry::Retire(old);
    // GetComponent and its relatives skip detached components, so lookups no longer return the old
    // transform.
    old->_detached = true;
    for (auto& up : _components)
        if (up.get() == old) {
            // The old transform is handed over before its slot is reused, since assigning to the
            // slot first would delete it on the spot. The new one keeps the same index in
            // _components.
            World::Bury(std::move(up));
            up = std::move(rect);
            break;
        }
    return raw;
}

void Destroy(SceneObject* obj, float delaySeconds) { World::MarkForDestroy(obj, delaySeconds); }
void Destroy(Component* component, float delaySeconds) {
    World::MarkForDestroy(component, delaySeconds);
}
void DestroyNow(SceneObject* obj) { World::DestroyTree(obj); }
void DestroyNow(Component* component) { World::DestroyComponent(component); }
void KeepAcrossLoads(SceneObject* obj) { World::KeepAcrossLoads(obj); }

// --- Component ------------------------------------------------------------------------

Component::~Component() {
    // Routines may use the component's members, so they are cancelled before the members go away.
    // Handles of routines that have already ended are harmless here.
    for (RoutineHandle& h : _routines) h.Cancel();
}

Transform& Component::GetTransform() const { return _object->GetTransform(); }
const std::string& Component::Name() const { return _object->Name(); }

// Falls back to the implementation's own type name, which may be mangled, when the registry has no
// entry for the component.
const char* Component::TypeName() const {
    if (const ComponentRegistry::Info* info = ComponentRegistry::FindFor(this))
        return info->name.c_str();
    return typeid(*this).name();
}

// Before the component is attached there is no object to refresh, so only the flag changes;
// AttachComponent reads it later.
void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (_object && !_destroying) World::RefreshActivation(_object);
}

// _onEnabled is part of the test, so an enabled component on an active object still reports false
// until its OnEnable is about to run.
bool Component::IsActiveAndEnabled() const {
    return _enabled && _onEnabled && _object && _object->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (_destroying || !IsAlive()) {
        // A destroyed component starts nothing; the frame is freed here.
        return {};
    }
    // Ended routines are dropped here, so the list does not grow with each routine the component
    // has ever started.
    std::erase_if(_routines, [](const RoutineHandle& h) { return !h.IsRunning(); });
    // The routine runs up to its first wait inside this call. One that finishes without waiting is
    // no longer running afterwards, so its handle is returned but not stored.
    RoutineHandle h = RoutineScheduler::Start(this, std::move(routine));
    if (h.IsRunning()) _routines.push_back(h);
    return h;
}

void Component::StopAllRoutines() { RoutineScheduler::CancelAllOf(this); }

}  // namespace engine
