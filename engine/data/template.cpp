/*
 * Turns JSON, or a living object tree, into a Template and builds scene objects from it. Parsed
 * files go through FromJsonDoc, which checks shape and depth before anything walks the tree by
 * recursion. Building has two phases that share one BuildContext: BuildObject creates the objects
 * and only queues their references, then ResolveAndActivate fills the references in and starts the
 * life cycle. Copying a living object takes the same road: Snapshot writes it in the form
 * BuildObject reads.
 */
#include "engine/data/template.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/data/json_value.h"
#include "engine/core/log.h"
#include "engine/core/rect_transform.h"
#include "engine/core/scenes.h"
#include "engine/core/world.h"
#include "engine/data/component_registry.h"
#include "engine/data/json_visitors.h"
#include "engine/data/resource_store.h"

namespace engine {

using detail::ojson;

struct Template::Impl {
    std::string name;
    bool scene = false;
    int levels = 1;  // of objects, the root's (or a scene's root objects') being the first
    ojson root;  // template: the root object; scene: the array of root objects
    // Filled by Snapshot's writers and handed to BuildObject's readers; empty for a parsed file.
    std::vector<std::shared_ptr<void>> resources;  // run-time resources of a snapshot
    // Counts JSON objects only; other entries in a list of objects are skipped here as they are
    // when building.
    size_t objects = 0;
};

Template::Template() : _impl(std::make_unique<Impl>()) {}
Template::~Template() = default;
const std::string& Template::Name() const { return _impl->name; }
bool Template::IsScene() const { return _impl->scene; }
size_t Template::ObjectCount() const { return _impl->objects; }
// Gives root alone, without the file's "$type" wrapper: for a scene that is a bare array, which
// Parse would refuse.
std::string Template::Text() const { return _impl->root.dump(); }

namespace {

// How many levels of objects the node's tree has, counted without recursion (a file may
// nest far deeper than the stack goes) and only up to `limit` + 1.
int Levels(const ojson& node, int limit) {
    int deepest = 0;
    // Work list of nodes still to visit, each with its own level; it takes the place of the call
    // stack.
    std::vector<std::pair<const ojson*, int>> pending{{&node, 1}};
    while (!pending.empty()) {
        auto [n, level] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, level);
        // One level past the limit is enough to refuse a tree: with a limit of 64, a file nested
        // 200 deep gives 65. FromObject passes the largest int, so there the whole tree is
        // measured.
        if (deepest > limit) return deepest;
        if (auto it = n->find("children"); it != n->end() && it->is_array())
            for (auto& c : *it)
                if (c.is_object()) pending.emplace_back(&c, level + 1);
    }
    return deepest;
}

// The level of a new object put under `parent`: one below it (1 at the top of the scene).
int LevelUnder(const Transform* parent) {
    int level = 1;
    // Walks up to the top: no parent gives 1, a root object as parent gives 2.
    for (const Transform* t = parent; t; t = t->Parent()) ++level;
    return level;
}

// Recursive, so FromJsonDoc calls it only after Levels has shown the tree to be within kMaxLevels.
size_t CountObjects(const ojson& node) {
    size_t n = 1;
    if (auto it = node.find("children"); it != node.end() && it->is_array())
        for (auto& c : *it)
            if (c.is_object()) n += CountObjects(c);
    return n;
}

// State of one build, shared by the BuildObject calls for all its objects. It must last until
// ResolveAndActivate is done, since that works from the lists gathered here.
struct BuildContext {
    std::string tplName;
    std::vector<detail::PendingRef> refs;
    std::unordered_map<std::string, SceneObject*> byPath;
    // In order of creation, each parent before its children.
    std::vector<SceneObject*> created;
    // Points into the template's Impl, so the template has to outlive the build.
    const std::vector<std::shared_ptr<void>>* resources = nullptr;
};

// Creates one object with its components, then its children, depth first. References are queued in
// ctx.refs instead of being set, because their targets may come later in the tree. No activation
// is asked for here.
SceneObject* BuildObject(const ojson& node, Transform* parent, const std::string& path,
                         BuildContext& ctx) {
    std::string name = detail::ValueOr(node, "name", "Object");
    const ojson* tnode = nullptr;
    if (auto it = node.find("transform"); it != node.end() && it->is_object()) tnode = &*it;
    // The kind of transform is fixed when the object is created, so the type is looked up before
    // the transform's other fields are read.
    bool rect = tnode && detail::ValueOr(*tnode, "type", "") == "RectTransform";
    SceneObject* obj = World::NewObject(name, rect ? SceneObject::Kind::Rect : SceneObject::Kind::Plain);
    World::InitObject(obj, detail::ValueOr(node, "tag", "Untagged"), detail::ValueOr(node, "active", true), parent);
    ctx.created.push_back(obj);
    // try_emplace keeps the first entry: when two siblings have the same name, a path reaches the
    // one listed first.
    ctx.byPath.try_emplace(path, obj);
    // Label for messages, such as "Item:Parts/Hull"; the root has an empty path and is shown by
    // its name.
    std::string where = ctx.tplName + ":" + (path.empty() ? name : path);
    if (tnode) {
        detail::JsonReader r(*tnode, where + " transform", &ctx.refs, ctx.resources);
        obj->GetTransform().Fields(r);
    }
    if (auto it = node.find("components"); it != node.end() && it->is_array()) {
        for (auto& cn : *it) {
            if (!cn.is_object()) continue;
            std::string type = detail::ValueOr(cn, "type", "");
            const ComponentRegistry::Info* info = ComponentRegistry::Find(type);
            // An unknown type costs only that component; the rest of the object is still built.
            if (!info) {
                Log::Error(where, ": unknown component type '", type, "'");
                continue;
            }
            std::unique_ptr<Component> c = info->create();
            // A missing or non-boolean value leaves the component as its create function made it.
            if (cn.contains("enabled") && cn["enabled"].is_boolean())
                c->SetEnabled(cn["enabled"].get<bool>());
            Component* raw = obj->AttachComponent(std::move(c), info->callbacks, false);
            // c was moved from above, so the fields are read through the pointer AttachComponent
            // returned.
            detail::JsonReader r(cn, where + " " + type, &ctx.refs, ctx.resources);
            raw->Fields(r);
        }
    }
    if (auto it = node.find("children"); it != node.end() && it->is_array()) {
        for (auto& child : *it) {
            if (!child.is_object()) continue;
            std::string cname = detail::ValueOr(child, "name", "Object");
            // A template's root has the path "", so its child is "Parts" and the next one down
            // "Parts/Hull". Scene roots start with their own name, which gives "Root/Parts".
            BuildObject(child, &obj->GetTransform(), path.empty() ? cname : path + "/" + cname,
                        ctx);
        }
    }
    return obj;
}

// Runs three full passes in a fixed order: set the references, tell the components their fields
// are loaded, then activate. Merging them would let a component wake while another still lacks its
// references.
void ResolveAndActivate(BuildContext& ctx, const std::vector<SceneObject*>& roots) {
    for (auto& ref : ctx.refs) {
        // A direct reference bypasses the path lookup. If its target can no longer be resolved,
        // the field is left as it is.
        if (!ref.direct.IsNull()) {
            Object* target = ObjectRegistry::Resolve(ref.direct);
            if (target) ref.slot.assignDirect(ref.slot.field, target);
            continue;
        }
        // FromObject writes "." for the root, while byPath holds the root under an empty path.
        std::string path = ref.path == "." ? std::string{} : ref.path;
        auto it = ctx.byPath.find(path);
        // A broken path is only a warning; the field is not assigned and the other references
        // still go through.
        if (it == ctx.byPath.end()) {
            Log::Warning(ctx.tplName, ": reference '", ref.path, "' points at nothing");
            continue;
        }
        if (!ref.slot.assign(ref.slot.field, it->second, ref.typeName))
            Log::Warning(ctx.tplName, ": '", ref.path, "' has no component of the type ",
                         ref.typeName.empty() ? std::string("the field needs") : ref.typeName);
    }
    for (SceneObject* o : ctx.created)
        for (auto& c : o->Components())
            if (c) c->OnFieldsLoaded();
    // With several roots, an early one may wake before a later one, but by now the fields of both
    // are loaded.
    for (SceneObject* r : roots) World::RefreshActivation(r);
}

// Takes over the parsed document and gives a checked Template, or null. Parse and the resource
// loader both end here, so the depth rule holds for either way in.
std::shared_ptr<Template> FromJsonDoc(ojson doc, std::string name) {
    if (!doc.is_object()) {
        Log::Error("Template '", name, "' is not a JSON object");
        return nullptr;
    }
    auto tpl = std::make_shared<Template>();
    auto& impl = tpl->MutableImpl();
    impl.name = std::move(name);
    // A document without "$type" counts as a template.
    std::string type = detail::ValueOr(doc, "$type", "Template");
    if (type == "Scene") {
        auto it = doc.find("objects");
        if (it == doc.end() || !it->is_array()) {
            Log::Error("Scene '", impl.name, "' has no list of objects");
            return nullptr;
        }
        impl.scene = true;
        impl.root = std::move(*it);
        // A scene is as deep as its deepest root object; roots with 2, 5 and 3 levels give 5.
        for (auto& o : impl.root)
            if (o.is_object()) impl.levels = std::max(impl.levels, Levels(o, Template::kMaxLevels));
        if (impl.levels > Template::kMaxLevels) {
            Log::Error("Scene '", impl.name, "' nests its objects more than ", Template::kMaxLevels,
                       " levels deep; it is not loaded");
            return nullptr;
        }
        // Comes after the depth check because CountObjects recurses.
        for (auto& o : impl.root)
            if (o.is_object()) impl.objects += CountObjects(o);
    } else if (type == "Template") {
        auto it = doc.find("root");
        // Two shapes are accepted: the object under "root", or a document that is itself the root
        // object, known by its "name" or "components".
        if (it != doc.end() && it->is_object())
            impl.root = std::move(*it);
        else if (doc.contains("name") || doc.contains("components"))
            impl.root = std::move(doc);
        else {
            Log::Error("Template '", impl.name, "' has no root object");
            return nullptr;
        }
        impl.levels = Levels(impl.root, Template::kMaxLevels);
        if (impl.levels > Template::kMaxLevels) {
            Log::Error("Template '", impl.name, "' nests its objects more than ", Template::kMaxLevels,
                       " levels deep; it is not loaded");
            return nullptr;
        }
        impl.objects = CountObjects(impl.root);
    } else {
        return nullptr;  // another kind of JSON resource
    }
    return tpl;
}

// Joins names just as BuildObject does, so that a path written into a snapshot can be found again
// while the copy is built.
void CollectPaths(SceneObject* obj, const std::string& path,
                  std::unordered_map<SceneObject*, std::string>& out) {
    out.try_emplace(obj, path);
    for (Transform* c : obj->GetTransform().Children()) {
        const std::string& n = c->GetSceneObject().Name();
        CollectPaths(&c->GetSceneObject(), path.empty() ? n : path + "/" + n, out);
    }
}

// Writes obj and everything below it with the keys BuildObject reads. Resources met on the way go
// into the one list that ends up in the template's Impl.
ojson Snapshot(SceneObject* obj, detail::JsonWriter::PathOf& pathOf,
               std::vector<std::shared_ptr<void>>& resources) {
    ojson node = ojson::object();
    node["name"] = obj->Name();
    node["tag"] = obj->Tag();
    node["active"] = obj->ActiveSelf();
    ojson t = ojson::object();
    if (obj->GetRectTransform()) t["type"] = "RectTransform";
    {
        // The inner block ends the writer, which refers to t, before t is moved into the node.
        detail::JsonWriter w(t, pathOf, true, &resources);
        obj->GetTransform().Fields(w);
    }
    node["transform"] = std::move(t);
    ojson comps = ojson::array();
    for (auto& c : obj->Components()) {
        // The transform is left out of this list because it has already been written under
        // "transform".
        if (!c || !c->IsAlive() || c.get() == &obj->GetTransform()) continue;
        // BuildObject creates components through the registry, so one that is not registered could
        // not be rebuilt.
        if (!ComponentRegistry::FindFor(c.get())) {
            Log::Warning("Copy of '", obj->Name(), "': component ", c->TypeName(),
                         " is not registered and is left out");
            continue;
        }
        ojson cn = ojson::object();
        cn["type"] = c->TypeName();
        cn["enabled"] = c->Enabled();
        detail::JsonWriter w(cn, pathOf, true, &resources);
        c->Fields(w);
        comps.push_back(std::move(cn));
    }
    node["components"] = std::move(comps);
    ojson children = ojson::array();
    // Keeps the order of the children, so the copy is built in the same order.
    for (Transform* c : obj->GetTransform().Children())
        children.push_back(Snapshot(&c->GetSceneObject(), pathOf, resources));
    node["children"] = std::move(children);
    return node;
}

}  // namespace

std::shared_ptr<Template> Template::Parse(std::string_view text, std::string name) {
    // The last argument turns exceptions off; bad text gives a discarded value, tested next.
    ojson doc = ojson::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        Log::Error("Template '", name, "' is not valid JSON");
        return nullptr;
    }
    return FromJsonDoc(std::move(doc), std::move(name));
}

std::shared_ptr<Template> Template::FromObject(SceneObject& root) {
    std::unordered_map<SceneObject*, std::string> paths;
    // All paths are gathered before the snapshot starts, since a component may refer to an object
    // that is visited later.
    CollectPaths(&root, "", paths);
    detail::JsonWriter::PathOf pathOf = [&](SceneObject* o, std::string& p) {
        auto it = paths.find(o);
        // False tells the writer that the object lies outside the copied tree and has no path.
        if (it == paths.end()) return false;
        p = it->second.empty() ? "." : it->second;
        return true;
    };
    auto tpl = std::make_shared<Template>();
    auto& impl = tpl->MutableImpl();
    impl.name = "copy of " + root.Name();
    impl.root = Snapshot(&root, pathOf, impl.resources);
    // paths has one entry for each object of the tree.
    impl.objects = paths.size();
    impl.levels = Levels(impl.root, std::numeric_limits<int>::max());
    return tpl;
}

SceneObject* Instantiate(const Template& tpl, Transform* parent, bool worldPositionStays) {
    const Template::Impl& impl = tpl.GetImpl();
    if (impl.scene) {
        Log::Error("Instantiate: '", impl.name, "' is a scene, not a template");
        return nullptr;
    }
    // Counted through templates: one put under another's objects (as a component of it may
    // do when it wakes, and that one's again) goes no deeper than any single file may.
    if (const int deepest = LevelUnder(parent) - 1 + impl.levels; deepest > Template::kMaxLevels) {
        // For example, a parent on level 60 puts the new root on 61: a template of 4 levels
        // reaches 64 and is built, one of 5 reaches 65 and is refused.
        Log::Error("Instantiate: '", impl.name, "' under '",
                   parent ? parent->GetSceneObject().Name() : std::string("the scene"),
                   "' would nest objects ", deepest, " levels deep (at most ", Template::kMaxLevels,
                   "); it is not built");
        return nullptr;
    }
    BuildContext ctx;
    ctx.tplName = impl.name;
    ctx.resources = &impl.resources;
    SceneObject* root = BuildObject(impl.root, parent, "", ctx);
    if (worldPositionStays && parent) {
        // The authored values are taken as world values under the new parent.
        Transform& t = root->GetTransform();
        // Read before the setters below overwrite them.
        Vector3 p = t.LocalPosition();
        float r = t.LocalRotation();
        Vector3 s = t.LocalScale(), ps = parent->LossyScale();
        // Under a parent scaled by 4, an authored scale of 2 becomes 0.5 locally, so the world
        // scale stays 2. An axis where the parent's scale is 0 keeps the authored value.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        t.SetLocalScale({div(s.x, ps.x), div(s.y, ps.y), div(s.z, ps.z)});
        t.SetRotation(r);
        t.SetPosition(p);
    }
    // Runs after the placement above, so components wake with the object already in its final
    // place.
    ResolveAndActivate(ctx, {root});
    // Waking components may destroy the new object; the caller then gets null.
    return root->IsAlive() ? root : nullptr;
}

SceneObject* Instantiate(SceneObject& original, Transform* parent, bool worldPositionStays) {
    // Held until the build is over, because the BuildContext points at its resources. Without a
    // parent argument the copy does not go under the original's parent.
    std::shared_ptr<Template> snap = Template::FromObject(original);
    return Instantiate(*snap, parent, worldPositionStays);
}

std::vector<SceneObject*> InstantiateScene(const Template& scene) {
    const Template::Impl& impl = scene.GetImpl();
    std::vector<SceneObject*> roots;
    BuildContext ctx;
    ctx.tplName = impl.name;
    // A plain template is accepted too and gives one root, or an empty list if it could not be
    // built.
    if (!impl.scene) {
        if (SceneObject* r = Instantiate(scene)) roots.push_back(r);
        return roots;
    }
    for (auto& node : impl.root) {
        if (!node.is_object()) continue;
        // Root paths begin with the root's name, unlike in a template, which keeps the objects of
        // different roots apart.
        std::string name = detail::ValueOr(node, "name", "Object");
        roots.push_back(BuildObject(node, nullptr, name, ctx));
    }
    // Called once, after all roots exist, so references may cross from one root to another.
    ResolveAndActivate(ctx, roots);
    return roots;
}

void RegisterTemplateLoader() {
    ResourceStore::RegisterLoader<Template>(
        {"json"}, [](const ResourceEntry& e) -> std::shared_ptr<Template> {
            auto bytes = ResourceStore::ReadBytes(e);
            if (!bytes) return nullptr;
            ojson doc = ojson::parse(*bytes, nullptr, false);
            // Checked here as well so that the message names the resource.
            if (doc.is_discarded() || !doc.is_object()) {
                Log::Error("Resource '", e.path, "' is not valid JSON");
                return nullptr;
            }
            return FromJsonDoc(std::move(doc), e.path);
        });
}

void InstallSceneFileSource() {
    Scenes::SetFileSource([](std::string_view name) -> Scenes::Builder {
        std::string path = "Scenes/" + std::string(name);
        // An empty builder tells the caller that no such scene file exists.
        if (!ResourceStore::Find(path, "json")) return {};
        // Captures the path as its own string, as the view in name may be gone when the builder
        // runs. The file is loaded only then.
        return [path] {
            if (auto tpl = ResourceStore::Load<Template>(path)) InstantiateScene(*tpl);
        };
    });
}

}  // namespace engine
