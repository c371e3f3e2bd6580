#pragma once
// A member of a JSON object read without trusting the file: the default when the member is
// missing or of another type (nlohmann's value() throws on a wrong type). Works with any
// nlohmann json flavour; include json.hpp before use.

#include <string>
#include <type_traits>

namespace engine::detail {

template <class J, class T>
T ValueOr(const J& obj, const char* key, T def) {
    if (!obj.is_object()) return def;
    auto it = obj.find(key);
    if (it == obj.end()) return def;
    if constexpr (std::is_same_v<T, bool>) {
        return it->is_boolean() ? it->template get<bool>() : def;
    } else if constexpr (std::is_arithmetic_v<T>) {
        return it->is_number() ? it->template get<T>() : def;
    } else {
        return it->is_string() ? it->template get<std::string>() : def;
    }
}

template <class J>
std::string ValueOr(const J& obj, const char* key, const char* def) {
    return ValueOr(obj, key, std::string(def));
}

}  // namespace engine::detail
