// The promotion service's answer: an XML property list.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/log.h"
#include "engine/platform/plist.h"

namespace {
// Reads everything a reader of the answer could ask for.
void Walk(const engine::PlistView& v, int depth) {
    if (!v.Ok() || depth > 300) return;
    (void)v.String();
    (void)v.Integer();
    (void)v.Real();
    (void)v.Boolean();
    (void)v.Data();
    for (const std::string& k : v.Keys()) Walk(v[k], depth + 1);
    if (auto a = v.Array())
        for (const auto& e : *a) Walk(e, depth + 1);
    (void)v[v.Size()];  // one past the end
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetStderr(false), true);
    (void)quiet;
    auto doc = engine::PlistDocument::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    Walk(doc.Root(), 0);
    return 0;
}
