/*
 * Checks outside bytes before other code relies on them. ToValidUtf8 repairs text in one forward
 * pass, LogSafe shortens and masks it for a log line, and CheckMoCatalogue only accepts or
 * rejects. None of them changes its input or keeps state between calls.
 */
#include "engine/platform/text_checks.h"

#include <cstdint>

namespace engine {

std::string ToValidUtf8(std::string_view text, size_t* replaced) {
    // Three bytes long, so a single bad byte can make the result longer than the text.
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
        // Stays 0 for bytes that cannot start a sequence: 0x80 to 0xC1 and 0xF5 upwards.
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
        // Counts the valid bytes from the lead byte on. For E2 82 41 it stops at 2: one
        // replacement, then 41 is read afresh as 'A'. For E0 80 it stops at 1, and the stray 80
        // gets a replacement of its own.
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
            // At least one byte is skipped, so the loop always ends.
            i += good > 0 ? good : 1;
        }
    }
    if (replaced) *replaced = count;
    return out;
}

// The limit counts input bytes, not characters, so the cut may fall inside a UTF-8 sequence.
// Exactly 200 bytes pass without dots; 201 give 200 and the dots.
std::string LogSafe(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 200)) {
        unsigned char u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    if (text.size() > 200) out += "...";
    return out;
}

// The order of the checks matters: each one proves that the reads of the next stay inside the
// bytes.
bool CheckMoCatalogue(std::string_view bytes, std::string* why) {
    auto fail = [&](const char* w) {
        if (why) *why = w;
        return false;
    };
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const uint64_t size = bytes.size();
    // Seven 32-bit words, the last at offset 24.
    if (size < 28) return fail("shorter than a catalogue header");
    // Put together byte by byte, so neither the alignment of the data nor the byte order of the
    // machine matters.
    uint32_t magic = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    bool swap;
    if (magic == 0x950412deu)
        swap = false;
    else if (magic == 0xde120495u)
        swap = true;
    else
        return fail("no catalogue magic number");
    // Does no range check: the caller must know that at + 4 is within size.
    auto word = [&](uint64_t at) -> uint32_t {
        const unsigned char* p = b + at;
        return swap ? uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24
                    : uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    uint32_t revision = word(4), n = word(8), originals = word(12), translations = word(16);
    uint32_t hashSize = word(20), hashAt = word(24);
    // The major revision is the upper half. 0x00020000 fails here, while 1 and 0x00010000 reach
    // the next check.
    if (revision >> 16 > 1) return fail("unknown catalogue revision");
    if (revision != 0) return fail("catalogue revision with system-dependent strings is not supported");
    if (originals % 4 || translations % 4 || (hashSize && hashAt % 4)) return fail("misaligned tables");
    for (uint32_t table : {originals, translations}) {
        // Each entry is two words, length and offset. The sum needs 64 bits: with n = 0x20000000,
        // n * 8 would wrap to 0 in 32.
        if (uint64_t(table) + uint64_t(n) * 8 > size) return fail("string table past the end of the file");
        for (uint32_t i = 0; i < n; ++i) {
            uint64_t len = word(table + uint64_t(i) * 8), at = word(table + uint64_t(i) * 8 + 4);
            // The length leaves out the ending NUL, hence the + 1: 5 bytes at offset 100 need a
            // size of at least 106, with the NUL at 105.
            if (at + len + 1 > size) return fail("string past the end of the file");
            if (b[at + len] != 0) return fail("string without its ending NUL");
        }
    }
    if (hashSize) {
        if (uint64_t(hashAt) + uint64_t(hashSize) * 4 > size) return fail("hash table past the end of the file");
        // Entries count strings from 1, with 0 for a free place, so n itself is still valid.
        for (uint32_t i = 0; i < hashSize; ++i)
            if (word(hashAt + uint64_t(i) * 4) > n) return fail("hash table entry past the string tables");
    }
    return true;
}

}  // namespace engine
