/*
 * Owns the scene objects and takes their components from Awake to OnDestroy. Activation runs Awake
 * and OnEnable at once, RunStarts calls Start on awoken, active components, and RunPhase then
 * reaches only started ones. Destruction goes in steps: a request is queued by id, FlushDestroys
 * runs the handlers and moves the memory to zombie lists, and FreeDestroyed compacts the lists and
 * frees it. Until that last step raw pointers in the components list stay valid, so it must not
 * run while a loop walks that list.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <exception>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/core/rect_transform.h"
#include "engine/core/time.h"

namespace engine {
namespace {

// Holds an id, not a pointer, so a request whose target has already gone resolves to null and is
// skipped; isComponent picks the cast.
struct PendingDestroy {
    ObjectId id;
    bool isComponent;
    float dueTime;  // scaled time; 0 means this frame
};

// The objects list owns the scene objects, which own their components; the components list only
// points at them. Destroyed ones move to the zombie lists, and holes tells FreeDestroyed to sweep.
struct WorldState {
    std::vector<std::unique_ptr<SceneObject>> objects;
    std::vector<Component*> components;  // creation order, null holes until compaction
    std::vector<PendingDestroy> pending;
    std::vector<std::unique_ptr<SceneObject>> zombieObjects;
    std::vector<std::unique_ptr<Component>> zombieComponents;
    uint64_t scene = 1;
    bool holes = false;
};
WorldState& W() {
    static WorldState w;
    return w;
}

// A failing callback is logged and the caller goes on with the next. The log reads c after the
// throw, which works because a destroyed component's memory is kept until FreeDestroyed.
template <class F>
void Guarded(Component* c, const char* phase, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Exception(phase, " of ", c->TypeName(), " on '", c->Name(), "' threw ",
                       typeid(e).name(), ": ", e.what());
    } catch (...) {
        Log::Exception(phase, " of ", c->TypeName(), " on '", c->Name(),
                       "' threw a non-standard exception");
    }
}

void CollectPreOrder(SceneObject* obj, std::vector<SceneObject*>& out) {
    out.push_back(obj);
    for (Transform* c : obj->GetTransform().Children()) CollectPreOrder(&c->GetSceneObject(), out);
}

bool Usable(Component* c) { return c && !c->GetSceneObject().IsDestroying() && c->IsAlive(); }

}  // namespace

SceneObject* World::NewObject(std::string name, SceneObject::Kind kind) {
    WorldState& w = W();
    auto obj = std::unique_ptr<SceneObject>(new SceneObject(std::move(name), kind));
    SceneObject* raw = obj.get();
    raw->_scene = w.scene;
    w.objects.push_back(std::move(obj));
    RegisterComponent(raw->_transform, 0);
    return raw;
}

void World::InitObject(SceneObject* obj, std::string tag, bool active, Transform* parent) {
    obj->_tag = std::move(tag);
    obj->_active = active;
    Transform& t = obj->GetTransform();
    if (t._parent == parent) return;
    if (t._parent) std::erase(t._parent->_children, &t);
    t._parent = parent;
    if (parent) parent->_children.push_back(&t);
}

void World::RegisterComponent(Component* c, uint32_t callbacks) {
    c->_callbacks = callbacks;
    W().components.push_back(c);
}

// The flag is set before the call, so a nested activation cannot run Awake twice, and a throwing
// Awake is not retried.
void World::AwakeComponent(Component* c) {
    if (c->_awoken) return;
    c->_awoken = true;
    Guarded(c, "Awake", [&] { c->Awake(); });
}

// Walks a snapshot of ids, parents first, because callbacks may destroy or re-parent objects on
// the way. Each component gets Awake and, right after it, OnEnable, so in one pass a parent's
// OnEnable runs before a child's Awake. Awake needs only an active object; OnEnable also needs the
// component enabled.
void World::RefreshActivation(SceneObject* root) {
    if (!root || root->IsDestroying()) return;
    std::vector<SceneObject*> order;
    CollectPreOrder(root, order);
    std::vector<ObjectId> ids;
    ids.reserve(order.size());
    for (SceneObject* o : order) ids.push_back(o->Id());
    for (ObjectId id : ids) {
        auto* obj = static_cast<SceneObject*>(ObjectRegistry::Resolve(id));
        if (!obj || obj->IsDestroying()) continue;
        // Callbacks may add components: walk by index and look each up again.
        for (size_t i = 0; i < obj->_components.size(); ++i) {
            Component* c = obj->_components[i].get();
            if (!c || c->_detached || c->_destroying) continue;
            ObjectId cid = c->Id();
            bool active = obj->ActiveInHierarchy();
            if (active && !c->_awoken) {
                AwakeComponent(c);
                if (!ObjectRegistry::Resolve(cid)) continue;
            }
            // Asked again, because Awake may have switched the object or the component off.
            bool want = obj->ActiveInHierarchy() && c->_enabled && c->_awoken;
            if (want && !c->_onEnabled) {
                c->_onEnabled = true;
                Guarded(c, "OnEnable", [&] { c->OnEnable(); });
            } else if (!want && c->_onEnabled) {
                c->_onEnabled = false;
                Guarded(c, "OnDisable", [&] { c->OnDisable(); });
            }
        }
    }
}

void World::MarkForDestroy(SceneObject* obj, float delaySeconds) {
    if (!obj) return;
    // A delay of 2 at time 10 falls due at 12; zero or less is due at the next flush.
    float due = delaySeconds > 0 ? Time::Now() + delaySeconds : 0;
    W().pending.push_back({obj->Id(), false, due});
}

void World::MarkForDestroy(Component* c, float delaySeconds) {
    if (!c) return;
    if (dynamic_cast<Transform*>(c)) {
        Log::Error("A transform cannot be destroyed on its own; destroy its scene object");
        return;
    }
    float due = delaySeconds > 0 ? Time::Now() + delaySeconds : 0;
    W().pending.push_back({c->Id(), true, due});
}

void World::DestroyTree(SceneObject* root) {
    if (!root || root->IsDestroying()) return;
    WorldState& w = W();
    std::vector<SceneObject*> order;
    CollectPreOrder(root, order);
    // Marked before any handler runs, so a nested DestroyTree or RefreshActivation on a member
    // returns early.
    for (SceneObject* o : order) o->_destroying = true;
    // OnDisable first, then OnDestroy, both parent before children; every Ref still
    // resolves until all of them ran, so handlers may look at their neighbours.
    for (SceneObject* o : order)
        for (size_t i = 0; i < o->_components.size(); ++i) {
            Component* c = o->_components[i].get();
            if (c && c->_onEnabled) {
                c->_onEnabled = false;
                Guarded(c, "OnDisable", [&] { c->OnDisable(); });
            }
        }
    for (SceneObject* o : order)
        for (size_t i = 0; i < o->_components.size(); ++i) {
            Component* c = o->_components[i].get();
            if (c && c->_awoken && !c->_destroying) {
                c->_destroying = true;
                Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
            }
        }
    // Unlinked only after the handlers, which can still reach the parent; a surviving parent must
    // not keep a pointer to memory about to be freed.
    if (Transform* parent = root->GetTransform().Parent())
        std::erase(parent->_children, &root->GetTransform());
    root->GetTransform()._parent = nullptr;
    for (SceneObject* o : order) {
        for (auto& c : o->_components) {
            if (!c) continue;
            c->_destroying = true;
            RoutineScheduler::CancelAllOf(c.get());
            ObjectRegistry::Retire(c.get());
        }
        ObjectRegistry::Retire(o);
    }
    for (SceneObject* o : order) {
        for (auto& up : w.objects)
            if (up.get() == o) {
                w.zombieObjects.push_back(std::move(up));
                break;
            }
    }
    w.holes = true;
}

// Ownership passes from the object to the zombie list, while the pointer in the components list
// stays behind for a running phase to skip.
void World::DestroyComponent(Component* c) {
    if (!c || c->_destroying || c->_detached) return;
    SceneObject& o = c->GetSceneObject();
    if (c->_onEnabled) {
        c->_onEnabled = false;
        Guarded(c, "OnDisable", [&] { c->OnDisable(); });
    }
    c->_destroying = true;
    if (c->_awoken) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
    RoutineScheduler::CancelAllOf(c);
    ObjectRegistry::Retire(c);
    c->_detached = true;
    for (auto& up : o._components)
        if (up.get() == c) {
            W().zombieComponents.push_back(std::move(up));
            break;
        }
    std::erase_if(o._components, [](const std::unique_ptr<Component>& p) { return !p; });
    W().holes = true;
}

void World::Bury(std::unique_ptr<Component> c) {
    W().zombieComponents.push_back(std::move(c));
    W().holes = true;
}

// Each round splits the queue before it runs a handler, so new requests land in pending for the
// next round. The time is read once; after 64 rounds, what is left waits for the next flush.
void World::FlushDestroys() {
    WorldState& w = W();
    float now = Time::Now();
    // Destroy handlers may destroy more objects: keep going until nothing due is left.
    for (int guard = 0; guard < 64; ++guard) {
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (auto& p : w.pending) (p.dueTime <= now ? due : later).push_back(p);
        w.pending = std::move(later);
        if (due.empty()) break;
        for (auto& p : due) {
            Object* o = ObjectRegistry::Resolve(p.id);
            if (!o) continue;
            if (p.isComponent)
                DestroyComponent(static_cast<Component*>(o));
            else
                DestroyTree(static_cast<SceneObject*>(o));
        }
    }
    FreeDestroyed();
}

void World::FreeDestroyed() {
    WorldState& w = W();
    if (w.holes) {
        std::erase_if(w.objects, [](const std::unique_ptr<SceneObject>& p) { return !p; });
        // This test reads each component, so it must come before the zombie lists are cleared.
        std::erase_if(w.components, [](Component* c) { return !c || !c->IsAlive(); });
        w.holes = false;
    }
    // Free the memory last: components of destroyed objects go with their object.
    w.zombieComponents.clear();
    w.zombieObjects.clear();
}

void World::RunStarts() {
    WorldState& w = W();
    // The size is read anew each time, so components added by a Start can start in this same pass.
    // One that is inactive now is tried again by a later call.
    for (size_t i = 0; i < w.components.size(); ++i) {
        Component* c = w.components[i];
        if (!Usable(c) || c->_started || !c->_awoken || !c->IsActiveAndEnabled()) continue;
        c->_started = true;
        Guarded(c, "Start", [&] { c->Start(); });
    }
}

template <class F>
void World::RunPhase(uint32_t flag, const char* name, F&& call) {
    WorldState& w = W();
    // The size is fixed here, so components added during the phase wait for the next one. Each
    // entry is fetched by index because an append may move the list's storage.
    size_t n = w.components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = w.components[i];
        if (!c || !(c->_callbacks & flag)) continue;
        if (!Usable(c) || !c->_started || !c->IsActiveAndEnabled()) continue;
        Guarded(c, name, [&] { call(c); });
    }
}

void World::RunUpdates() {
    RunPhase(Callback::Update, "Update", [](Component* c) { c->Update(); });
}
void World::RunFixedUpdates() {
    RunPhase(Callback::FixedUpdate, "FixedUpdate", [](Component* c) { c->FixedUpdate(); });
}
void World::RunLateUpdates() {
    RunPhase(Callback::LateUpdate, "LateUpdate", [](Component* c) { c->LateUpdate(); });
}
void World::RunOnGUI() {
    RunPhase(Callback::OnGUI, "OnGUI", [](Component* c) { c->OnGUI(); });
}

// Unlike RunPhase, this reaches awoken components of active objects even when they are disabled or
// not started.
void World::SendApplicationFocus(bool focused) {
    WorldState& w = W();
    size_t n = w.components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = w.components[i];
        if (!c || !(c->_callbacks & Callback::OnApplicationFocus)) continue;
        if (!Usable(c) || !c->_awoken || !c->GetSceneObject().ActiveInHierarchy()) continue;
        Guarded(c, "OnApplicationFocus", [&] { c->OnApplicationFocus(focused); });
    }
}

// Only a root's persistent flag counts. Roots returns a copy, and its pointers outlast the loop
// because DestroyTree frees nothing; IsAlive skips a root that an earlier handler destroyed.
void World::UnloadScene() {
    for (SceneObject* root : Roots())
        if (!root->_persistent && root->IsAlive()) DestroyTree(root);
    // Destroys already asked for by the old scene are done now, not on the new scene.
    WorldState& w = W();
    std::vector<PendingDestroy> keep;
    // Requests for the objects just destroyed no longer resolve and are dropped; those for
    // survivors keep their due time.
    for (auto& p : w.pending)
        if (ObjectRegistry::Resolve(p.id)) keep.push_back(p);
    w.pending = std::move(keep);
    FreeDestroyed();
}

void World::BeginScene() { ++W().scene; }
uint64_t World::CurrentScene() { return W().scene; }

// Marks the root, which is where UnloadScene looks, so the whole tree survives and not just obj.
void World::KeepAcrossLoads(SceneObject* obj) {
    if (!obj) return;
    SceneObject* root = &obj->GetTransform().Root()->GetSceneObject();
    root->_persistent = true;
}

std::vector<SceneObject*> World::Roots() {
    std::vector<SceneObject*> out;
    for (auto& o : W().objects)
        if (o && !o->IsDestroying() && !o->GetTransform().Parent()) out.push_back(o.get());
    return out;
}

std::vector<SceneObject*> World::AllObjects() {
    std::vector<SceneObject*> out;
    for (auto& o : W().objects)
        if (o && !o->IsDestroying()) out.push_back(o.get());
    return out;
}

// Applies the same filter as Roots, so the result is an index into that list; a child or an object
// being destroyed gives -1.
int World::RootIndex(const SceneObject* obj) {
    int i = 0;
    for (auto& o : W().objects) {
        if (!o || o->IsDestroying() || o->GetTransform().Parent()) continue;
        if (o.get() == obj) return i;
        ++i;
    }
    return -1;
}

size_t World::ObjectCount() { return AllObjects().size(); }
size_t World::ComponentCount() {
    size_t n = 0;
    for (Component* c : W().components)
        if (c && c->IsAlive()) ++n;
    return n;
}

void World::Clear() {
    for (SceneObject* root : Roots())
        if (root->IsAlive()) DestroyTree(root);
    WorldState& w = W();
    // Dropped before the flush, so requests made by handlers during the teardown run no more
    // callbacks; the flush then only frees memory.
    w.pending.clear();
    FlushDestroys();
    w.objects.clear();
    w.components.clear();
}

}  // namespace engine
