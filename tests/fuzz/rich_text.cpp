// Text markup from translations and the promotion service: <b>, <color=...>.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/render/text_layout.h"

// Gives the same bytes to the rich text parser twice, once with its default argument and once with
// false, and traps unless each result holds one style per character. The colour and UTF-8 calls
// only have to return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::RichText r = engine::ParseRichText(text);
    if (r.chars.size() != r.styles.size()) __builtin_trap();
    engine::RichText plain = engine::ParseRichText(text, false);
    if (plain.chars.size() != plain.styles.size()) __builtin_trap();
    engine::Color c;
    (void)engine::ParseTagColor(text, c);
    (void)engine::EncodeUtf8(engine::DecodeUtf8(text));
    return 0;
}
