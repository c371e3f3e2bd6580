#include "engine/platform/text_checks.h"

#include <cstdint>

namespace engine {

std::string ToValidUtf8(std::string_view text, size_t* replaced) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    size_t count = 0;
    size_t i = 0;
    const size_t n = text.size();
    auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    while (i < n) {
        uint8_t b = byte(i);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        size_t len = 0;
        uint32_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0) lo = 0xA0;       // no overlong forms
            else if (b == 0xED) hi = 0x9F;  // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0) lo = 0x90;
            else if (b == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
        }
        size_t good = 0;
        if (len > 0) {
            good = 1;
            while (good < len && i + good < n) {
                uint8_t c = byte(i + good);
                uint32_t l = good == 1 ? lo : 0x80, h = good == 1 ? hi : 0xBF;
                if (c < l || c > h) break;
                ++good;
            }
        }
        if (len > 0 && good == len) {
            out.append(text.substr(i, len));
            i += len;
        } else {
            // A broken sequence counts once, as its maximal valid prefix (the Unicode advice).
            out += kReplacement;
            ++count;
            i += good > 0 ? good : 1;
        }
    }
    if (replaced) *replaced = count;
    return out;
}

std::string LogSafe(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 200)) {
        unsigned char u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    if (text.size() > 200) out += "...";
    return out;
}

}  // namespace engine
