/*
 * Converts UTF-8 to code points, lets fribidi reorder them for drawing and converts them back.
 * Both public functions share ToUnicode and the same test of each character's bidi type, so text
 * that HasRightToLeft denies comes back from BidiToVisual byte for byte.
 */
#include "engine/platform/bidi.h"

#include <fribidi.h>

#include <vector>

namespace engine {
namespace {
std::vector<FriBidiChar> ToUnicode(std::string_view utf8) {
    // A code point takes at least one byte, so the byte count is room enough; the resize below
    // trims to the number decoded.
    std::vector<FriBidiChar> u(utf8.size() + 1);
    FriBidiStrIndex n = fribidi_charset_to_unicode(FRIBIDI_CHAR_SET_UTF8, utf8.data(),
                                                   static_cast<FriBidiStrIndex>(utf8.size()), u.data());
    u.resize(static_cast<size_t>(n));
    return u;
}
}  // namespace

bool HasRightToLeft(std::string_view utf8) {
    for (FriBidiChar c : ToUnicode(utf8))
        if (FRIBIDI_IS_RTL(fribidi_get_bidi_type(c))) return true;
    return false;
}

std::string BidiToVisual(std::string_view utf8) {
    if (utf8.empty()) return {};
    std::vector<FriBidiChar> logical = ToUnicode(utf8);
    if (logical.empty()) return std::string(utf8);
    bool rtl = false;
    for (FriBidiChar c : logical) rtl |= FRIBIDI_IS_RTL(fribidi_get_bidi_type(c));
    if (!rtl) return std::string(utf8);
    // Lines are reordered one by one so that line breaks stay where they are.
    std::string out;
    size_t start = 0;
    // Runs one step past the end so that the last line, which has no line break after it, is
    // handled too. With 5 characters and a break at index 2, the pieces are [0, 2) and [3, 5).
    for (size_t i = 0; i <= logical.size(); ++i) {
        if (i < logical.size() && logical[i] != '\n') continue;
        std::vector<FriBidiChar> line(logical.begin() + start, logical.begin() + i);
        std::vector<FriBidiChar> visual(line.size() + 1);
        // Set afresh for each line: fribidi takes the direction from the line's own text and
        // writes its finding back here.
        FriBidiParType base = FRIBIDI_PAR_ON;
        if (!line.empty())
            fribidi_log2vis(line.data(), static_cast<FriBidiStrIndex>(line.size()), &base,
                            visual.data(), nullptr, nullptr, nullptr);
        visual.resize(line.size());
        // A code point needs at most four bytes in UTF-8.
        std::vector<char> buf(visual.size() * 4 + 1);
        FriBidiStrIndex n = fribidi_unicode_to_charset(
            FRIBIDI_CHAR_SET_UTF8, visual.data(), static_cast<FriBidiStrIndex>(visual.size()), buf.data());
        out.append(buf.data(), static_cast<size_t>(n));
        if (i < logical.size()) out += '\n';
        start = i + 1;
    }
    return out;
}

}  // namespace engine
