/*
 * Runs a record's field walk over a JSON tree: the writer fills one and dumps it, the reader
 * parses one and visits it.
 */
#include "engine/data/json_io.h"

#include "engine/core/log.h"
#include "engine/data/json_visitors.h"

namespace engine::detail {

std::string WriteJson(const std::function<void(FieldVisitor&)>& visit) {
    ojson root = ojson::object();
    JsonWriter w(root);
    visit(w);
    // Invalid UTF-8 in a text becomes the replacement character; the default handler would throw.
    return root.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

bool ReadJson(std::string_view text, const std::function<void(FieldVisitor&)>& visit,
              std::string_view context) {
    ojson doc = ojson::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Error(context, ": not a JSON object");
        return false;
    }
    JsonReader r(doc, std::string(context));
    visit(r);
    return r.Problems() == 0;
}

}  // namespace engine::detail
