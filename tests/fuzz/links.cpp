// Links handed to the system's URL opener (store pages, mail): the refusal rules and the
// mail field filter. A filtered mail link keeps no field but subject and body.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/url_opener.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view url(reinterpret_cast<const char*>(data), size);
    (void)engine::UrlRefusal(url);
    std::string out = engine::FilterMailto(url);
    if (out.size() > url.size()) __builtin_trap();
    if (engine::FilterMailto(out) != out) __builtin_trap();  // filtering twice changes nothing
    return 0;
}
