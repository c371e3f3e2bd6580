#pragma once
// Records as compact JSON text: members in field order, no white space. The stored formats
// other programs read are written with this.

#include <functional>
#include <string>
#include <string_view>

#include "engine/data/field_visitor.h"

namespace engine {

namespace detail {
std::string WriteJson(const std::function<void(FieldVisitor&)>& visit);
bool ReadJson(std::string_view text, const std::function<void(FieldVisitor&)>& visit,
              std::string_view context);
}  // namespace detail

template <class T>
std::string ToJson(T& record) {
    return detail::WriteJson([&](FieldVisitor& v) { record.Fields(v); });
}

// Reads text into record. False (logged with context) when the text is not a JSON object or
// a member had the wrong kind (that member keeps the record's value, the others are read).
// Members that are missing keep the record's values.
template <class T>
bool FromJson(std::string_view text, T& record, std::string_view context = "JSON") {
    return detail::ReadJson(text, [&](FieldVisitor& v) { record.Fields(v); }, context);
}

}  // namespace engine
