/*
 * Keeps one process-wide ordered list of layer names and turns a name into its position there. The
 * list starts as a lone "Default" and is replaced whole by Set, either directly or through
 * LoadFromStore. It is never empty, so the last fallback of the lookup, index 0, is valid.
 */
#include "engine/render/sorting_layers.h"

#include <set>

#include "engine/core/log.h"
#include "engine/data/fields.h"
#include "engine/data/resource_store.h"

namespace engine {
namespace {
struct LayerState {
    std::vector<std::string> names{"Default"};
    std::set<std::string, std::less<>> warned;
};
LayerState& L() {
    static LayerState l;
    return l;
}
struct ProjectSettings {
    std::vector<std::string> sortingLayers;
    void Fields(FieldVisitor& v) { Field(v, "sortingLayers", sortingLayers); }
};
}  // namespace

void SortingLayers::Set(std::vector<std::string> names) {
    if (names.empty()) names.push_back("Default");
    L().names = std::move(names);
    // A name unknown to the old list may exist in the new one, so reporting starts afresh.
    L().warned.clear();
}

void SortingLayers::LoadFromStore() {
    static bool registered = false;
    if (!registered) {
        ResourceStore::RegisterJsonAsset<ProjectSettings>("ProjectSettings");
        registered = true;
    }
    auto s = ResourceStore::TryLoad<ProjectSettings>("ProjectSettings");
    if (s && !s->sortingLayers.empty()) Set(s->sortingLayers);
}

int SortingLayers::IndexOf(std::string_view name) {
    auto& n = L().names;
    for (size_t i = 0; i < n.size(); ++i)
        if (n[i] == name) return static_cast<int>(i);
    if (!L().warned.count(name)) {
        L().warned.emplace(name);
        Log::Warning("Sorting layer '", name, "' is not in the project settings; drawn as Default");
    }
    // "Default" need not come first in the settings; a list without it falls back to its first
    // layer.
    for (size_t i = 0; i < n.size(); ++i)
        if (n[i] == "Default") return static_cast<int>(i);
    return 0;
}

const std::vector<std::string>& SortingLayers::Names() { return L().names; }

}  // namespace engine
