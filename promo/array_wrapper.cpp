/*
 * Turns a list of key/value pairs into JSON text and back, and joins two lists. Pairs stay in a
 * list throughout, so their order and repeated keys survive.
 */
#include "promo/array_wrapper.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace Wrapper {

std::string ArrayWrapper::ToJson(const std::vector<Item>& items) {
    // Created as an array, so an empty list is written as [] and FromJson accepts it.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Item& i : items) list.push_back({{"Key", i.Key}, {"Value", i.Value}});
    nlohmann::ordered_json doc;
    doc["_item"] = std::move(list);
    // Bytes that are not valid UTF-8 are replaced; the default handling would throw.
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<ArrayWrapper::Item> ArrayWrapper::FromJson(const std::string& val) {
    if (val.empty()) return {};
    // With exceptions off, a parse error gives a discarded value, which the check below catches.
    nlohmann::json doc = nlohmann::json::parse(val, nullptr, false);
    auto it = doc.is_object() ? doc.find("_item") : doc.end();
    if (doc.is_discarded() || !doc.is_object() || it == doc.end() || !it->is_array()) {
        engine::Log::Error("A key/value list is not readable; using an empty one");
        return {};
    }
    std::vector<Item> out;
    for (const auto& e : *it) {
        // A malformed entry is kept with empty texts, so the count and positions still match the
        // stored list.
        Item item;
        if (e.is_object()) {
            if (auto k = e.find("Key"); k != e.end() && k->is_string()) item.Key = k->get<std::string>();
            if (auto v = e.find("Value"); v != e.end() && v->is_string()) item.Value = v->get<std::string>();
        }
        out.push_back(std::move(item));
    }
    return out;
}

std::vector<ArrayWrapper::Item> ArrayWrapper::Join(const std::vector<Item>& oldItems, const std::vector<Item>& newItems) {
    std::vector<Item> out = oldItems;
    out.insert(out.end(), newItems.begin(), newItems.end());
    return out;
}

}  // namespace Wrapper
