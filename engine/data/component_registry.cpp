/*
 * Keeps one record per component name and finds it by name or by an object's exact type. Records
 * live on the heap, so the pointers in both maps and those handed out stay valid as infos grows.
 * Each lookup first makes sure that the built-in transforms are registered.
 */
#include "engine/data/component_registry.h"

#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/rect_transform.h"

namespace engine {
namespace {
struct RegistryState {
    std::vector<std::unique_ptr<ComponentRegistry::Info>> infos;
    std::unordered_map<std::string, ComponentRegistry::Info*> byName;
    std::unordered_map<std::type_index, ComponentRegistry::Info*> byType;
};
RegistryState& R() {
    static RegistryState r = [] {
        RegistryState s;
        return s;
    }();
    return r;
}
void EnsureBuiltins();
}  // namespace

// The first registration of a name wins. A type added under a second name can be found by both,
// but FindFor keeps giving the first.
void ComponentRegistry::Add(Info info) {
    RegistryState& r = R();
    auto it = r.byName.find(info.name);
    if (it != r.byName.end()) {
        if (it->second->type != info.type)
            Log::Error("Component type name '", info.name, "' registered twice for two types");
        return;
    }
    auto owned = std::make_unique<Info>(std::move(info));
    Info* raw = owned.get();
    r.byName.emplace(raw->name, raw);
    r.byType.emplace(raw->type, raw);
    r.infos.push_back(std::move(owned));
}

const ComponentRegistry::Info* ComponentRegistry::Find(std::string_view name) {
    EnsureBuiltins();
    auto& m = R().byName;
    auto it = m.find(std::string(name));
    return it == m.end() ? nullptr : it->second;
}

// The pointer must not be null. typeid reads the dynamic type, so an unregistered subclass is not
// found as its base.
const ComponentRegistry::Info* ComponentRegistry::FindFor(const Component* c) {
    EnsureBuiltins();
    auto& m = R().byType;
    auto it = m.find(std::type_index(typeid(*c)));
    return it == m.end() ? nullptr : it->second;
}

size_t ComponentRegistry::Count() { return R().infos.size(); }

namespace {
void EnsureBuiltins() {
    static bool done = false;
    if (done) return;
    done = true;
    ComponentRegistry::Register<Transform>("Transform");
    ComponentRegistry::Register<RectTransform>("RectTransform");
}
}  // namespace

}  // namespace engine
