/*
 * Keeps the tile slots as one JSON text under a single preferences key. Load replaces apps only
 * when FromJson accepts the text, and AddNew changes one slot and writes the whole list back. Load
 * has to come first: AddNew on a fresh SaveData would overwrite the stored slots with empty ones.
 */
#include "promo/more_games_queue.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/data/preferences.h"

namespace MoreGames {

std::string MoreGamesQueue::SaveData::ToJson() const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Data& d : apps) list.push_back({{"url", d.url}, {"nameApp", d.nameApp}});
    nlohmann::ordered_json doc;
    doc["apps"] = std::move(list);
    // With the replace handler, invalid UTF-8 in a name or link becomes a replacement character;
    // the default handler would throw.
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool MoreGamesQueue::SaveData::FromJson(const std::string& text, std::vector<Data>& out) {
    // The false turns exceptions off: a syntax error yields a discarded value, tested next.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return false;
    auto it = doc.find("apps");
    if (it == doc.end() || !it->is_array()) return false;
    std::vector<Data> parsed;
    for (const auto& e : *it) {
        Data d;
        if (e.is_object()) {
            // A member of another kind reads as empty, as the engine's serialiser would.
            if (auto u = e.find("url"); u != e.end() && u->is_string()) d.url = u->get<std::string>();
            if (auto n = e.find("nameApp"); n != e.end() && n->is_string()) d.nameApp = n->get<std::string>();
        }
        // An entry that is not an object still takes its place as a free slot, so later ones keep
        // their index: in [5,{"url":"a"}] the link "a" is slot 2.
        parsed.push_back(std::move(d));
    }
    out = std::move(parsed);
    return true;
}

void MoreGamesQueue::SaveData::Load() {
    std::string stored = engine::Preferences::GetString(playerPrefsName);
    if (stored.empty()) return;
    std::vector<Data> parsed;
    if (!FromJson(stored, parsed)) {
        engine::Log::Error("The saved more-games slots are not readable; starting with free slots");
        return;
    }
    apps = std::move(parsed);
}

void MoreGamesQueue::SaveData::Save() const { engine::Preferences::SetString(playerPrefsName, ToJson()); }

MoreGamesQueue::Data MoreGamesQueue::SaveData::AddNew(const std::string& nameApp, const std::string& url, int index) {
    if (index < 1) return {};
    // Index 5 on three slots grows the list to five, with slot 4 free.
    if (apps.size() < static_cast<size_t>(index)) apps.resize(static_cast<size_t>(index));
    Data old = apps[static_cast<size_t>(index - 1)];
    apps[static_cast<size_t>(index - 1)] = Data{url, nameApp};
    Save();
    return old;
}

}  // namespace MoreGames
