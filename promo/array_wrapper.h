#pragma once
// A list of key/value texts stored as JSON: {"_item":[{"Key":"...","Value":"..."},...]}.

#include <string>
#include <vector>

namespace Wrapper {

class ArrayWrapper {
public:
    struct Item {
        std::string Key;
        std::string Value;
        Item() = default;
        Item(std::string key, std::string value) : Key(std::move(key)), Value(std::move(value)) {}
        bool operator==(const Item&) const = default;
    };

    static std::string ToJson(const std::vector<Item>& items);
    // Empty for a missing or empty text; a text that is not the wrapper's JSON is logged and
    // gives an empty list as well.
    static std::vector<Item> FromJson(const std::string& val);
    static std::vector<Item> Join(const std::vector<Item>& oldItems, const std::vector<Item>& newItems);
};

}  // namespace Wrapper
