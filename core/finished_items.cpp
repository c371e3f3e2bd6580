/*
 * Keeps the finished pictures in one list in memory, read from the preferences on first need and
 * written back whole after a change. Queries, Add and Remove reach it through Loaded, while Clear
 * replaces it without reading. Parse and ToText use ordered JSON, because the plain kind would
 * sort the packs by name and lose the order of first finish.
 */
#include "core/finished_items.h"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/stored_key.h"
#include "engine/data/preferences.h"

namespace {
// Empty means not read yet, which differs from a list that was read and has no packs.
std::optional<FinishedItems::Packs> g_packs;

FinishedItems::Packs& Loaded() {
    if (!g_packs)
        g_packs = StoredKey::ReadText(FinishedItems::key, FinishedItems::Packs{}, [](std::string_view text) {
            FinishedItems::Packs p;
            return FinishedItems::Parse(text, p) ? std::optional<FinishedItems::Packs>(std::move(p)) : std::nullopt;
        });
    return *g_packs;
}

// Dereferences the list unchecked, so a caller must have gone through Loaded first.
void Store() { engine::Preferences::SetString(FinishedItems::key, FinishedItems::ToText(*g_packs)); }
}  // namespace

bool FinishedItems::Parse(std::string_view text, Packs& out) {
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // tested next.
    auto doc = nlohmann::ordered_json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return false;
    // From here on a failure leaves out holding the packs read so far, so it may be used only when
    // the result is true.
    out.clear();
    for (auto& [pack, items] : doc.items()) {
        if (!items.is_array()) return false;
        std::vector<std::string> keys;
        for (auto& item : items) {
            if (!item.is_string()) return false;
            std::string k = item.get<std::string>();
            // Keeps the first of equal keys: ["a","b","a"] reads as a, b.
            if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(std::move(k));
        }
        out.emplace_back(pack, std::move(keys));
    }
    return true;
}

std::string FinishedItems::ToText(const Packs& packs) {
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    for (const auto& [pack, items] : packs) doc[pack] = items;
    return doc.dump();
}

const FinishedItems::Packs& FinishedItems::All() { return Loaded(); }

bool FinishedItems::IsFinished(const std::string& pack, const std::string& item) {
    for (const auto& [p, items] : Loaded())
        if (p == pack) return std::find(items.begin(), items.end(), item) != items.end();
    return false;
}

int FinishedItems::CountFinished(const std::string& pack, const std::vector<std::string>& items) {
    int n = 0;
    // Repeats in the request count each time: with only "a" finished, the items a, a, b give 2.
    for (const auto& i : items) n += IsFinished(pack, i) ? 1 : 0;
    return n;
}

void FinishedItems::Add(const std::string& pack, const std::string& item) {
    Packs& packs = Loaded();
    auto it = std::find_if(packs.begin(), packs.end(), [&](const auto& p) { return p.first == pack; });
    if (it == packs.end()) {
        packs.emplace_back(pack, std::vector<std::string>{});
        // Appending may have moved the storage, so the iterator is taken anew.
        it = packs.end() - 1;
    }
    // A pack just appended is still empty and cannot return here, so no empty pack is left behind
    // unsaved.
    if (std::find(it->second.begin(), it->second.end(), item) != it->second.end()) return;
    it->second.push_back(item);
    Store();
}

void FinishedItems::Remove(const std::string& pack, const std::string& item) {
    Packs& packs = Loaded();
    for (auto it = packs.begin(); it != packs.end(); ++it) {
        if (it->first != pack) continue;
        auto pos = std::find(it->second.begin(), it->second.end(), item);
        if (pos == it->second.end()) return;
        it->second.erase(pos);
        // A pack emptied here loses its place and goes to the end at its next finish. The erase
        // also invalidates the loop's iterator, so the return must follow.
        if (it->second.empty()) packs.erase(it);
        Store();
        return;
    }
}

void FinishedItems::Clear() {
    // Set to an empty list, not reset, so the next query does not go back to the store.
    g_packs = Packs{};
    engine::Preferences::DeleteKey(key);
}

void FinishedItems::ForgetForTesting() { g_packs.reset(); }
