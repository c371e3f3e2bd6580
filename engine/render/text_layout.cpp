/*
 * Turns marked-up UTF-8 text into positioned glyph quads and hands them out as vertices or draws
 * them. Build runs the whole path: markup becomes characters with a style each, these are split
 * into lines, each line is put in visual order, and its glyphs are placed in pixels with y growing
 * upwards. Characters keep their index in the parsed text throughout, which ties a quad back to
 * its style after reordering. Vertices and Draw only read what the last Build left, and apply
 * colours at that point, so a change of colour needs no new layout.
 */
#include "engine/render/text_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/platform/bidi.h"
#include "engine/render/renderer.h"

namespace engine {

// --- UTF-8 -------------------------------------------------------------------------------

std::u32string DecodeUtf8(std::string_view s) {
    // Bad input never stops the decoding: a byte that starts no valid sequence becomes U+FFFD and
    // decoding resumes at the next byte. The truncated pair E2 82 at the end of a text therefore
    // gives two replacement characters.
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        // The length comes from the lead byte's top bits; a stray continuation byte (0x80 to 0xBF)
        // matches none of them and gets 0, which marks it as invalid.
        int n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = n > 0 && i + n <= s.size();
        for (int k = 1; ok && k < n; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c >> 6) != 0x2) ok = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not characters.
        static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // The pair C0 80 decodes to 0 with n = 2, which is below kMin[2] = 0x80, so it is refused.
        if (ok && (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(n);
    }
    return out;
}

// Values UTF-8 cannot carry become U+FFFD, so the result always decodes back to as many characters
// as went in; ToVisualOrder compares lengths and relies on that. U+20AC, for example, becomes E2
// 82 AC.
std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// --- Rich text ---------------------------------------------------------------------------

namespace {

// ASCII only, so tag and colour names match the same way in every locale.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

struct NamedColor {
    const char* name;
    uint32_t rgb;
};
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00ffff},    {"black", 0x000000},    {"blue", 0x0000ff},      {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff},   {"green", 0x008000},
    {"grey", 0x808080},    {"gray", 0x808080},     {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
    {"orange", 0xffa500},  {"purple", 0x800080},   {"red", 0xff0000},       {"silver", 0xc0c0c0},
    {"teal", 0x008080},    {"white", 0xffffff},    {"yellow", 0xffff00},
};

enum class TokKind { Char, OpenBold, CloseBold, OpenColor, CloseColor };

struct Token {
    TokKind kind = TokKind::Char;
    char32_t ch = 0;   // Char
    Color color;       // OpenColor
    size_t begin = 0;  // the tag's source bytes, shown when it stays unmatched
    size_t end = 0;
    // Set on both the opening and the closing tag once they are paired; a tag left unset is
    // printed as typed.
    bool matched = false;
};

// A tag starting at s[at] == '<': its kind, and where it ends (one past '>').
bool ReadTag(std::string_view s, size_t at, Token& tok) {
    // Tags are short: looking no further keeps a text full of '<' linear.
    constexpr size_t kLongestTag = 40;
    // The closing '>' must lie within this window, or the '<' is plain text.
    std::string_view window = s.substr(at + 1, kLongestTag);
    size_t close = window.find('>');
    if (close == std::string_view::npos) return false;
    std::string_view body = window.substr(0, close);
    // In "a < b <b>" the first '<' meets another one before any '>', so it stays text and the real
    // tag is found when the scan reaches it.
    if (body.find('<') != std::string_view::npos) return false;
    // From a position in the window to one in s: for "<b>" at 5 the window finds '>' at 1, so
    // close is 7 and the tag ends at 8.
    close += at + 1;
    tok.begin = at;
    tok.end = close + 1;
    if (EqualsNoCase(body, "b")) {
        tok.kind = TokKind::OpenBold;
        return true;
    }
    if (EqualsNoCase(body, "/b")) {
        tok.kind = TokKind::CloseBold;
        return true;
    }
    if (EqualsNoCase(body, "/color")) {
        tok.kind = TokKind::CloseColor;
        return true;
    }
    if (body.size() > 6 && EqualsNoCase(body.substr(0, 6), "color=")) {
        std::string_view value = body.substr(6);
        // Quotes are optional but must be the same at both ends; the size test keeps a lone quote
        // from counting as both.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // An unknown colour makes the whole tag plain text, so the mistake shows on screen.
        if (!ParseTagColor(value, tok.color)) return false;
        tok.kind = TokKind::OpenColor;
        return true;
    }
    return false;
}

}  // namespace

// Accepts #RRGGBB, #RRGGBBAA or a name from the table, in any letter case, and writes `out` only
// on success. "#ff8000" gives the bytes 255, 128, 0 and keeps the preset alpha of 255.
bool ParseTagColor(std::string_view v, Color& out) {
    if (!v.empty() && v[0] == '#') {
        v.remove_prefix(1);
        if (v.size() != 6 && v.size() != 8) return false;
        uint8_t bytes[4] = {0, 0, 0, 255};
        for (size_t i = 0; i < v.size(); i += 2) {
            int hi = HexDigit(v[i]), lo = HexDigit(v[i + 1]);
            if (hi < 0 || lo < 0) return false;
            bytes[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
        }
        out = Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
        return true;
    }
    for (const NamedColor& n : kNamedColors)
        if (EqualsNoCase(v, n.name)) {
            // The casts keep the low byte of each shift: 0xffa500 gives 0xff, 0xa5 and 0x00.
            out = Color::FromBytes(static_cast<uint8_t>(n.rgb >> 16),
                                   static_cast<uint8_t>(n.rgb >> 8), static_cast<uint8_t>(n.rgb));
            return true;
        }
    return false;
}

// Yields three matching results: characters, one style for each, and the same characters as UTF-8
// without the tags that took effect. Chars and styles must stay equally long, since the layout
// indexes both with one index.
RichText ParseRichText(std::string_view markup, bool rich) {
    RichText out;
    if (!rich) {
        out.chars = DecodeUtf8(markup);
        out.styles.assign(out.chars.size(), CharStyle{});
        // Encoded from the decoded characters rather than copied, so malformed bytes read as
        // U+FFFD here as well.
        out.plain = EncodeUtf8(out.chars);
        return out;
    }
    // Characters and candidate tags first, then tags are paired, then the text is styled.
    std::vector<Token> tokens;
    size_t textStart = 0;
    auto flushText = [&](size_t end) {
        // Text is decoded in whole runs between tags. Scanning for '<' byte by byte cannot split a
        // character, because no byte of a multi-byte UTF-8 sequence is below 0x80.
        for (char32_t c : DecodeUtf8(markup.substr(textStart, end - textStart))) {
            Token t;
            t.kind = TokKind::Char;
            t.ch = c;
            tokens.push_back(t);
        }
    };
    for (size_t i = 0; i < markup.size();) {
        Token tag;
        if (markup[i] == '<' && ReadTag(markup, i, tag)) {
            flushText(i);
            tokens.push_back(tag);
            i = tag.end;
            textStart = i;
        } else {
            ++i;
        }
    }
    flushText(markup.size());

    // Each tag kind has its own stack, so crossed tags such as "<b><color=red>x</b></color>" still
    // pair up. A closing tag takes the innermost open one of its kind.
    std::vector<size_t> openBold, openColor;
    for (size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        auto pair = [&](std::vector<size_t>& open) {
            // A closing tag with nothing open stays unmatched and is shown.
            if (open.empty()) return;
            tokens[open.back()].matched = true;
            t.matched = true;
            open.pop_back();
        };
        switch (t.kind) {
            case TokKind::OpenBold:
                openBold.push_back(i);
                break;
            case TokKind::OpenColor:
                openColor.push_back(i);
                break;
            case TokKind::CloseBold:
                pair(openBold);
                break;
            case TokKind::CloseColor:
                pair(openColor);
                break;
            case TokKind::Char:
                break;
        }
    }

    int boldDepth = 0;
    std::vector<Color> colors;
    auto emit = [&](char32_t c) {
        CharStyle st;
        st.bold = boldDepth > 0;
        if (!colors.empty()) {
            st.hasColor = true;
            st.color = colors.back();
        }
        out.chars.push_back(c);
        out.styles.push_back(st);
    };
    for (const Token& t : tokens) {
        if (t.kind == TokKind::Char) {
            emit(t.ch);
            continue;
        }
        if (!t.matched) {
            // An unmatched tag is emitted as ordinary characters in the style then in force:
            // "<b>x" alone gives four characters, none bold.
            for (char32_t c : DecodeUtf8(markup.substr(t.begin, t.end - t.begin))) emit(c);
            continue;
        }
        switch (t.kind) {
            case TokKind::OpenBold:
                ++boldDepth;
                break;
            case TokKind::CloseBold:
                // Cannot drop below zero: only matched tags get here, and a matched closing tag
                // has its opening one before it.
                --boldDepth;
                break;
            case TokKind::OpenColor:
                colors.push_back(t.color);
                break;
            case TokKind::CloseColor:
                // Matched colour tags are properly nested among themselves, so the top is the
                // colour this tag opened, and the enclosing colour takes over again.
                colors.pop_back();
                break;
            case TokKind::Char:
                break;
        }
    }
    out.plain = EncodeUtf8(out.chars);
    return out;
}

// --- Right-to-left -----------------------------------------------------------------------

namespace {

bool IsRtl(char32_t c) {
    // Right-to-left letters live in these blocks only (plus the explicit marks); everything
    // else is answered without asking fribidi.
    bool candidate = (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
                     (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) ||
                     (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200F || c == 0x202B || c == 0x202E ||
                     c == 0x2067;
    return candidate && HasRightToLeft(EncodeUtf8(std::u32string_view(&c, 1)));
}

// Letters that set a line's direction to left-to-right; only used to tell apart identical
// characters when visual positions are traced back, so a rough range test serves.
bool IsStrongLtr(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    // Below U+00C0 only ASCII letters count; U+00D7 and U+00F7 are the multiplication and division
    // signs in the midst of the Latin-1 letters.
    if (c < 0xC0 || c == 0xD7 || c == 0xF7) return false;
    if (c >= 0x02B9 && c <= 0x036F) return false;  // modifier letters and combining marks
    if (c >= 0x2000 && c <= 0x2E7F) return false;  // punctuation, symbols, arrows
    if (c >= 0x3000 && c <= 0x303F) return false;
    if (c >= 0xFE00 && c <= 0xFE6F) return false;
    if (c >= 0xFF00 && c <= 0xFF20) return false;
    return !IsRtl(c);
}

// BidiToVisual works on UTF-8, so each call converts both ways; callers ask only when a line needs
// it, or keep the answer.
std::u32string Visual(std::u32string_view s) {
    return DecodeUtf8(BidiToVisual(EncodeUtf8(s)));
}

// What a character turns into between two right-to-left letters (its mirror, if it has one).
char32_t Mirror(char32_t c) {
    static std::unordered_map<char32_t, char32_t> cache;
    if (auto it = cache.find(c); it != cache.end()) return it->second;
    // U+05D0 is a Hebrew letter. Between two of them c takes their direction, and the middle of
    // three characters stays in the middle when the order is reversed, so v[1] is what c became:
    // '(' comes back as ')'.
    const char32_t probe[3] = {0x05D0, c, 0x05D0};
    std::u32string v = Visual(std::u32string_view(probe, 3));
    char32_t m = v.size() == 3 ? v[1] : c;
    cache.emplace(c, m);
    return m;
}

// The alefs that merge with a lam (U+0644) before them into one ligature.
bool IsAlef(char32_t c) {
    return c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0627;
}

// Arabic presentation forms back to the letters they show (two for a lam-alef ligature),
// learnt from fribidi's own shaping so that both always agree.
const std::unordered_map<char32_t, std::array<char32_t, 2>>& Deshaping() {
    // Built once, on first use, by shaping sample strings and noting which forms come out.
    static const auto table = [] {
        std::unordered_map<char32_t, std::array<char32_t, 2>> t;
        constexpr char32_t kTatweel = 0x0640;
        auto learn = [&](std::u32string logical, std::array<char32_t, 2> letters) {
            // Tatweel and the U+FEFF filler are part of the probe, not forms of the letter, and a
            // letter drawn as itself needs no entry. Where two letters share a form, emplace keeps
            // the one learnt first.
            for (char32_t v : Visual(logical))
                if (v != kTatweel && v != 0xFEFF && v != letters[0] && v != letters[1])
                    t.emplace(v, letters);
        };
        // A tatweel joins on both sides, so placing it around the letter brings out its four
        // shapes in turn: isolated, final, initial and medial.
        auto letterForms = [&](char32_t b) {
            learn({b}, {b, 0});
            learn({kTatweel, b}, {b, 0});
            learn({b, kTatweel}, {b, 0});
            learn({kTatweel, b, kTatweel}, {b, 0});
        };
        for (char32_t b = 0x0621; b <= 0x064A; ++b)
            if (b != kTatweel) letterForms(b);
        for (char32_t b = 0x0671; b <= 0x06D3; ++b) letterForms(b);
        for (char32_t a :
             {char32_t(0x0622), char32_t(0x0623), char32_t(0x0625), char32_t(0x0627)}) {
            // The ligature exists isolated and joined to a letter before it, hence two probes for
            // each alef.
            learn({0x0644, a}, {0x0644, a});
            learn({kTatweel, 0x0644, a}, {0x0644, a});
        }
        return t;
    }();
    return table;
}

// Stops at U+FEFC so that U+FEFF, the filler Compatible treats on its own, is not taken for a
// letter form.
bool IsPresentationForm(char32_t v) {
    return (v >= 0xFB50 && v <= 0xFDFF) || (v >= 0xFE70 && v <= 0xFEFC);
}

// True when the logical character l can be what is drawn as v.
bool Compatible(char32_t l, char32_t v) {
    if (l == v) return true;
    // The ligature and its filler together take two places for two letters, so either place may
    // stand for either letter; this keeps the line's length unchanged.
    if (v == 0xFEFF) return l == 0x0644 || IsAlef(l);  // the place a lam-alef ligature freed
    if (IsPresentationForm(v)) {
        const auto& t = Deshaping();
        auto it = t.find(v);
        return it != t.end() && (it->second[0] == l || it->second[1] == l);
    }
    return Mirror(l) == v;
}

}  // namespace

// For each visual position j, glyphs[j] is what to draw and logical[j] the character it came from;
// each logical index appears exactly once. For the line a, alef, bet drawn as a, bet, alef, the
// result is logical = {0, 2, 1}.
VisualLine ToVisualOrder(std::u32string_view logical) {
    VisualLine out;
    const int n = static_cast<int>(logical.size());
    bool anyRtl = false;
    for (char32_t c : logical)
        if (IsRtl(c)) {
            anyRtl = true;
            break;
        }
    auto identity = [&] {
        out.glyphs.assign(logical.begin(), logical.end());
        out.logical.resize(logical.size());
        for (int i = 0; i < n; ++i) out.logical[i] = i;
        return out;
    };
    // Lines without right-to-left letters skip the reordering and its conversions altogether.
    if (!anyRtl) return identity();
    std::u32string visual = Visual(logical);
    // The trace below pairs positions one to one, which needs equal lengths.
    if (static_cast<int>(visual.size()) != n) {
        Log::Warning(
            "Text: right-to-left reordering changed the length of a line; shown unordered");
        return identity();
    }
    // BidiToVisual gives the picture, not where each character went: trace every visual
    // position back to an unused logical character that can be drawn there. Runs of
    // consecutive characters are followed first; a new run starts at the last candidate of a
    // right-to-left line and at the first one of a left-to-right line, which is where the
    // reordering puts it. Only identical characters can ever be confused, and then only their
    // colours and character indices could swap; the picture is fribidi's either way.
    bool rtlLine = false;
    // The first strongly directed character decides the line's direction; digits, spaces and
    // punctuation before it are passed over.
    for (char32_t c : logical) {
        if (IsRtl(c)) {
            rtlLine = true;
            break;
        }
        if (IsStrongLtr(c)) break;
    }
    std::vector<bool> used(static_cast<size_t>(n), false);
    auto ok = [&](int i, char32_t v) {
        return i >= 0 && i < n && !used[static_cast<size_t>(i)] &&
               Compatible(logical[static_cast<size_t>(i)], v);
    };
    out.glyphs = visual;
    out.logical.assign(static_cast<size_t>(n), 0);
    // `dir` is the step of the run being followed: 1 forwards, -1 backwards, 0 while the run has
    // only one character or has just jumped.
    int prev = -1, dir = 0;
    for (int j = 0; j < n; ++j) {
        char32_t v = visual[static_cast<size_t>(j)];
        int pick = -1;
        if (prev >= 0) {
            if (dir != 0) {
                // Once a run has a direction only its next neighbour continues it; anything else
                // starts a new run through the search below.
                if (ok(prev + dir, v)) pick = prev + dir;
            } else {
                // With no direction yet, a right-to-left letter suggests that the next glyph on
                // the right is the character before it, any other that it is the one after. The
                // opposite side is tried second.
                int pref = IsRtl(logical[static_cast<size_t>(prev)]) ? -1 : 1;
                if (ok(prev + pref, v))
                    pick = prev + pref;
                else if (ok(prev - pref, v))
                    pick = prev - pref;
            }
        }
        if (pick < 0) {
            if (rtlLine) {
                for (int i = n - 1; i >= 0 && pick < 0; --i)
                    if (ok(i, v)) pick = i;
            } else {
                for (int i = 0; i < n && pick < 0; ++i)
                    if (ok(i, v)) pick = i;
            }
        }
        if (pick < 0)  // nothing fits (never seen): the first free character
            for (int i = 0; i < n && pick < 0; ++i)
                if (!used[static_cast<size_t>(i)]) pick = i;
        // A step to a neighbour sets the direction of the run; a jump resets it.
        dir = prev >= 0 && std::abs(pick - prev) == 1 ? pick - prev : 0;
        // Marking the pick leaves exactly one free character for each remaining position, so the
        // fallback above always finds one.
        used[static_cast<size_t>(pick)] = true;
        out.logical[static_cast<size_t>(j)] = pick;
        prev = pick;
    }
    return out;
}

// --- Layout ------------------------------------------------------------------------------

namespace {

// A carriage return is not listed: it counts as invisible instead, so "\r\n" breaks the line once.
bool IsLineBreak(char32_t c) {
    return c == '\n' || c == 0x2028 || c == 0x2029;
}

// Spaces advance the pen but draw nothing.
bool IsSpace(char32_t c) {
    // Includes no-break spaces such as U+00A0, which IsBreakAfter leaves out: they advance the pen
    // but hold words together.
    return c == ' ' || c == '\t' || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// Controls and format characters neither advance nor draw.
bool IsInvisible(char32_t c) {
    // Tab is excepted because it advances the pen. Line breaks are included, so one that reaches
    // the layout takes no width.
    return (c < 0x20 && c != '\t') || (c >= 0x7F && c <= 0x9F) || c == 0x00AD ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF ||
           IsLineBreak(c);
}

// A line may break after these.
bool IsBreakAfter(char32_t c) {
    // U+200B has no width yet allows a break; U+2007, a space as wide as a digit, does not.
    return c == ' ' || c == '\t' || c == 0x200B || c == 0x3000 ||
           (c >= 0x2000 && c <= 0x200A && c != 0x2007);
}

// Anchors are numbered row by row, three to a row: 5 is 5 % 3 = 2, right, and 5 / 3 = 1, middle.
int Horizontal(TextAnchor a) {
    return static_cast<int>(a) % 3;
}  // 0 left, 1 centre, 2 right
int Vertical(TextAnchor a) {
    return static_cast<int>(a) / 3;
}  // 0 upper, 1 middle, 2 lower

}  // namespace

// Falls back to the other face when the wanted one is not loaded, so the result is null only when
// neither is. The layout and both drawing methods choose through here, and so agree on the face of
// a glyph.
const std::shared_ptr<FontFace>& TextLayout::FaceFor(bool bold) const {
    if (bold) return _bold ? _bold : _regular;
    return _regular ? _regular : _bold;
}

void TextLayout::Clear() {
    _rich = {};
    _quads.clear();
    _lines.clear();
    _block = {};
    _regular.reset();
    _bold.reset();
    _pixelSize = 0;
}

// Starts from a clean state and works in stages: parse, load faces, split into lines, place glyphs
// along each line, then align the lines in the area. Leaving early keeps the parsed text but no
// lines or quads.
void TextLayout::Build(std::string_view text, const TextSettings& s) {
    Clear();
    _rich = ParseRichText(text, s.richText);
    // A size that is not finite counts as 0 and ends the build.
    const float requested = std::isfinite(s.pixelSize) ? std::round(s.pixelSize) : 0.0f;
    if (requested < 1) return;
    const int facePx =
        static_cast<int>(std::min(requested, static_cast<float>(FontFace::kMaxPixelSize)));
    // If the largest face were 200 pixels, a request for 300 would use it with k = 1.5. Every
    // measure read from a face has to be multiplied by k to match the area's units.
    const float k =
        requested / static_cast<float>(facePx);  // above the largest face, glyphs are scaled
    _pixelSize = facePx;

    // The base style picks the face of unmarked text; <b> turns bold on top of it.
    const bool baseBold = s.style == FontStyle::Bold;
    const size_t n = _rich.chars.size();
    const bool needRegular = !baseBold;
    bool needBold = baseBold;
    // The bold face is loaded only when the base style or at least one character asks for it.
    for (const CharStyle& st : _rich.styles) needBold = needBold || st.bold;
    if (needRegular) _regular = Fonts::Get(FontStyle::Normal, facePx);
    if (needBold) _bold = Fonts::Get(FontStyle::Bold, facePx);
    if (!HasFont()) return;
    auto boldAt = [&](size_t i) { return baseBold || _rich.styles[i].bold; };
    // One face sets the metrics for the whole block, so a bold word does not change the spacing of
    // its line.
    FontFace& metricsFace = *(_regular ? _regular : _bold);
    const float ascent = static_cast<float>(metricsFace.Ascent()) * k;
    const float descent = static_cast<float>(metricsFace.Descent()) * k;
    const float lineHeight = static_cast<float>(metricsFace.LineSkip()) * k * s.lineSpacing;

    auto advance = [&](size_t i) -> float {
        char32_t c = _rich.chars[i];
        if (IsInvisible(c)) return 0;
        FontFace& f = *FaceFor(boldAt(i));
        // A tab is four spaces wide wherever it stands; there are no tab stops.
        if (c == '\t') return static_cast<float>(f.Glyph(' ').advance) * 4 * k;
        return static_cast<float>(f.Glyph(c).advance) * k;
    };
    auto kerning = [&](size_t a, size_t b) -> float {
        // Kerning pairs belong to one face, so none applies where bold begins or ends.
        if (boldAt(a) != boldAt(b)) return 0;
        return static_cast<float>(FaceFor(boldAt(a))->Kerning(_rich.chars[a], _rich.chars[b])) * k;
    };

    // Lines in logical order: hard breaks, then (when wrapping) word wrap at the width.
    struct Span {
        size_t begin, end;  // characters, without the hard break that ends it
        // One past the hard break, or equal to `end` where the line was wrapped.
        size_t next;        // where the next line starts
    };
    std::vector<Span> spans;
    const float width = s.area.width;
    // With an anchored block the width follows from the text, so there is nothing to wrap against.
    const bool wrap = s.wrap && !s.anchorBlock && width > 0;
    // Runs up to and including n, so an empty text gives one empty line and "a\n" gives two:
    // characters 0 to 1, then an empty one at 2. The last line sets `after` to n + 1, which ends
    // the loop.
    for (size_t p = 0; p <= n;) {
        size_t pe = p;
        while (pe < n && !IsLineBreak(_rich.chars[pe])) ++pe;
        const size_t after = pe < n ? pe + 1 : n + 1;
        if (!wrap) {
            spans.push_back({p, pe, after});
        } else {
            size_t start = p, lastBreak = 0;
            bool haveBreak = false;
            float x = 0;
            for (size_t i = p; i < pe;) {
                char32_t c = _rich.chars[i];
                if (IsSpace(c) || IsInvisible(c)) {
                    // Spaces are never what triggers a wrap: they may run past the width, and the
                    // next visible character then breaks.
                    x += advance(i);
                    if (IsBreakAfter(c)) {
                        // The break falls after the space, so the space stays at the end of the
                        // old line.
                        lastBreak = i + 1;
                        haveBreak = true;
                    }
                    ++i;
                    continue;
                }
                float w = advance(i);
                if (i > start && !IsSpace(_rich.chars[i - 1])) w += kerning(i - 1, i);
                // The slack absorbs float rounding. Requiring i > start gives each line at least
                // one character; without it an area narrower than a glyph would never advance.
                if (x + w > width + 0.01f && i > start) {
                    // A word longer than the line has no break to go back to and is cut before
                    // this character.
                    size_t cut = haveBreak && lastBreak > start ? lastBreak : i;
                    spans.push_back({start, cut, cut});
                    start = cut;
                    haveBreak = false;
                    x = 0;
                    // Measures again what moves to the new line. With advances of 10 and a width
                    // of 45, "aa bbb" overflows at the second b: the cut is at 3, x restarts as 10
                    // for the first b, and the lines are "aa " and "bbb".
                    for (size_t q = start; q < i; ++q) {
                        x += advance(q);
                        if (q > start && !IsSpace(_rich.chars[q - 1])) x += kerning(q - 1, q);
                    }
                    continue;  // the same character again, on the new line
                }
                x += w;
                ++i;
            }
            spans.push_back({start, pe, after});
        }
        p = after;
    }

    // Each line in visual order, with pen positions relative to its own left end.
    struct Placed {
        size_t index;
        float x;
        // Points into the face while more glyphs are being fetched, so the references Glyph
        // returns must stay valid until the quads are made.
        const GlyphInfo* glyph;
    };
    struct LineWork {
        std::vector<Placed> glyphs;
        // Pen range covered by the line without its trailing spaces; minX can be above 0 in
        // right-to-left lines.
        float minX = 0, maxX = 0;
    };
    std::vector<LineWork> work(spans.size());
    for (size_t li = 0; li < spans.size(); ++li) {
        const Span& sp = spans[li];
        size_t trailing = sp.end;  // logical trailing spaces do not count towards the width
        while (trailing > sp.begin &&
               (IsSpace(_rich.chars[trailing - 1]) || IsInvisible(_rich.chars[trailing - 1])))
            --trailing;
        // Each line is reordered by itself, after wrapping: which characters share a line must be
        // settled in reading order first.
        VisualLine vis =
            ToVisualOrder(std::u32string_view(_rich.chars).substr(sp.begin, sp.end - sp.begin));
        LineWork& lw = work[li];
        float x = 0;
        bool extent = false;
        int prevIndex = -1;
        char32_t prevGlyph = 0;
        for (size_t j = 0; j < vis.glyphs.size(); ++j) {
            const size_t index = sp.begin + static_cast<size_t>(vis.logical[j]);
            const char32_t g = vis.glyphs[j];
            if (IsInvisible(g)) continue;
            const bool bold = boldAt(index);
            FontFace& f = *FaceFor(bold);
            // Kerning here is between neighbours as drawn, in their shaped forms. Invisible
            // characters leave the previous glyph as it is, so kerning reaches across them.
            if (prevIndex >= 0 && boldAt(static_cast<size_t>(prevIndex)) == bold)
                x += static_cast<float>(f.Kerning(prevGlyph, g)) * k;
            const float start = x;
            const GlyphInfo* info = nullptr;
            if (g == '\t') {
                x += static_cast<float>(f.Glyph(' ').advance) * 4 * k;
            } else {
                info = &f.Glyph(g);
                x += static_cast<float>(info->advance) * k;
            }
            // Trailing spaces of a right-to-left line are drawn at its left. One of 5 pixels puts
            // the first letter at pen position 5, so minX becomes 5 and alignment ignores the
            // space.
            if (index < trailing) {
                lw.minX = extent ? std::min(lw.minX, start) : start;
                lw.maxX = extent ? std::max(lw.maxX, x) : x;
                extent = true;
            }
            // Spaces and glyphs without ink have moved the pen by now and need no quad.
            if (info && info->HasInk() && !IsSpace(g)) lw.glyphs.push_back({index, start, info});
            prevIndex = static_cast<int>(index);
            prevGlyph = g;
        }
    }

    // The block, then every line in it.
    const size_t lineCount = spans.size();
    // The first line counts from ascent to descent, every further one adds a line height: ascent
    // 16, descent -4, line height 24 and three lines give 20 + 48 = 68.
    const float blockHeight = (ascent - descent) + static_cast<float>(lineCount - 1) * lineHeight;
    float blockWidth = 0;
    for (const LineWork& lw : work) blockWidth = std::max(blockWidth, lw.maxX - lw.minX);
    Rect area = s.area;
    int hAlign = Horizontal(s.alignment), vAlign = Vertical(s.alignment);
    if (s.anchorBlock) {
        // The area is set so that the block's anchor point falls on the origin: a 100 x 40 block
        // anchored lower right gives ax = 100, ay = 0 and the area {-100, 0, 100, 40}.
        float ax = Horizontal(s.blockAnchor) * 0.5f * blockWidth;
        float ay = (2 - Vertical(s.blockAnchor)) * 0.5f * blockHeight;
        area = {-ax, -ay, blockWidth, blockHeight};
        // The area is now exactly as high as the block, so vertical alignment has no room to act;
        // horizontal alignment still places shorter lines within the block.
        vAlign = 0;
    }
    float top = vAlign == 0   ? area.yMax()
                : vAlign == 1 ? area.center().y + blockHeight * 0.5f
                              : area.yMin() + blockHeight;
    float firstBaseline = top - ascent;
    float left = 1e30f, right = -1e30f;
    for (size_t li = 0; li < lineCount; ++li) {
        const LineWork& lw = work[li];
        const float lineWidth = lw.maxX - lw.minX;
        float lx = hAlign == 0   ? area.xMin()
                   : hAlign == 1 ? area.xMin() + (area.width - lineWidth) * 0.5f
                                 : area.xMax() - lineWidth;
        // Whole pixels, so that glyphs are not smeared across two.
        lx = std::round(lx);
        // Each baseline is rounded from the exact position, not from the line before, so errors do
        // not add up: from 0 with a line height of 20.4 they are 0, -20, -41, -61.
        const float baseline = std::round(firstBaseline - static_cast<float>(li) * lineHeight);
        // Shifts the pen so that minX lands on lx; trailing spaces of a right-to-left line then
        // hang out to the left.
        const float originX = lx - lw.minX;
        Line line;
        line.firstChar = static_cast<int>(spans[li].begin);
        // Counts the hard break too, and the minimum trims the last line's n + 1: "ab\nc" gives 3
        // characters from 0 and 1 from 3.
        line.charCount = static_cast<int>(std::min(spans[li].next, n) - spans[li].begin);
        line.x = lx;
        line.baseline = baseline;
        line.width = lineWidth;
        _lines.push_back(line);
        left = std::min(left, lx);
        right = std::max(right, lx + lineWidth);
        for (const Placed& p : lw.glyphs) {
            const GlyphInfo& g = *p.glyph;
            Quad q;
            // `left` is the offset of the ink from the pen and `top` its height above the
            // baseline. The corners run top left, top right, bottom right, bottom left.
            const float x0 = originX + p.x + static_cast<float>(g.left) * k;
            const float y1 = baseline + static_cast<float>(g.top) * k;
            const float x1 = x0 + static_cast<float>(g.width) * k;
            const float y0 = y1 - static_cast<float>(g.height) * k;
            q.corners[0] = {x0, y1};
            q.corners[1] = {x1, y1};
            q.corners[2] = {x1, y0};
            q.corners[3] = {x0, y0};
            q.charIndex = static_cast<int>(p.index);
            q.line = static_cast<int>(li);
            q.style = _rich.styles[p.index];
            // Tells which face's atlas holds the glyph, not whether the text is bold: it stays
            // false when bold text fell back to the regular face.
            q.boldFace = FaceFor(boldAt(p.index)) == _bold && _bold;
            q.atlasX = g.atlasX;
            q.atlasY = g.atlasY;
            q.atlasWidth = g.width;
            q.atlasHeight = g.height;
            _quads.push_back(q);
        }
    }
    // The quads were made in visual order; sorting returns them to reading order, which differs in
    // right-to-left lines.
    std::stable_sort(_quads.begin(), _quads.end(),
                     [](const Quad& a, const Quad& b) { return a.charIndex < b.charIndex; });
    if (left > right) left = right = area.xMin();
    _block = {left, top - blockHeight, right - left, blockHeight};
    // Comes after the last glyph lookup of this build, so that one commit covers all glyphs it
    // fetched.
    if (_regular) _regular->Commit();
    if (_bold) _bold->Commit();
}

// A tag's colour replaces the text's colour but its alpha is multiplied by the text's, so coloured
// words fade with the rest: an opaque tag in text of alpha 0.5 is drawn at 0.5.
Color TextLayout::CharColor(const CharStyle& style, Color color, Color tint) {
    Color c = style.hasColor
                  ? Color{style.color.r, style.color.g, style.color.b, style.color.a * color.a}
                  : color;
    return c * tint;
}

// Gives four vertices a quad, in the corner order and pixel units of Build and in reading order,
// so vertices 4i to 4i + 3 belong to quad i.
std::vector<TextVertex> TextLayout::Vertices(Color color, Color tint) const {
    std::vector<TextVertex> out;
    out.reserve(_quads.size() * 4);
    for (const Quad& q : _quads) {
        const FontFace* f = FaceFor(q.boldFace).get();
        float tw = f ? static_cast<float>(std::max(1, f->Atlas()->Width())) : 1.0f;
        float th = f ? static_cast<float>(std::max(1, f->Atlas()->Height())) : 1.0f;
        // Quads keep atlas positions in pixels; dividing by the atlas's size at the time of the
        // call keeps them right for its present dimensions.
        float u0 = static_cast<float>(q.atlasX) / tw,
              u1 = static_cast<float>(q.atlasX + q.atlasWidth) / tw;
        float v0 = static_cast<float>(q.atlasY) / th,
              v1 = static_cast<float>(q.atlasY + q.atlasHeight) / th;
        const Vector2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        Color c = CharColor(q.style, color, tint);
        for (int i = 0; i < 4; ++i) out.push_back({q.corners[i], c, uv[i]});
    }
    return out;
}

void TextLayout::Draw(Batch& batch, const Affine2D& local, float localPerPixel, Color color,
                      Color tint) const {
    if (_quads.empty() || localPerPixel <= 0) return;
    // Less than a pixel of shift that puts the text's origin on a device pixel, when one
    // generator pixel is one device pixel and nothing is rotated.
    Vector2 shift{};
    Affine2D d = batch.ToDevice() * local;
    // Device pixels per generator pixel on each axis; negative where the axis is mirrored, which
    // the test below allows through the absolute values.
    float sx = d.a * localPerPixel, sy = d.d * localPerPixel;
    if (std::fabs(d.b) < 1e-5f && std::fabs(d.c) < 1e-5f && std::fabs(std::fabs(sx) - 1) < 1e-3f &&
        std::fabs(std::fabs(sy) - 1) < 1e-3f) {
        Vector3 o = d.Apply({0, 0, 0});
        // Dividing by the scale turns a device distance into generator pixels, sign included: an
        // origin at y = 5.4 with sy = -1 gives a shift of 0.4, which moves it to 5 on the device.
        shift = {(std::round(o.x) - o.x) / sx, (std::round(o.y) - o.y) / sy};
    }
    for (int pass = 0; pass < 2; ++pass) {  // one face, then the other: fewer texture switches
        const bool boldPass = pass == 1;
        const FontFace* f = FaceFor(boldPass).get();
        // When only one face is loaded both passes resolve to it, and without this test each glyph
        // would be drawn twice.
        if (!f || (boldPass && FaceFor(false).get() == f)) continue;
        const Texture* tex = f->Atlas().get();
        float tw = static_cast<float>(std::max(1, tex->Width())),
              th = static_cast<float>(std::max(1, tex->Height()));
        for (const Quad& q : _quads) {
            // Compares faces rather than the flag, so quads that fell back to the other face are
            // drawn in the pass that binds its atlas.
            if (FaceFor(q.boldFace).get() != f) continue;
            Color c = CharColor(q.style, color, tint);
            if (c.a <= 0) continue;
            auto at = [&](int i) { return (q.corners[i] + shift) * localPerPixel; };
            const Vector2 corners[4] = {at(3), at(0), at(1),
                                        at(2)};  // the batch wants BL, TL, TR, BR
            batch.Quad(tex, local, corners, static_cast<float>(q.atlasX) / tw,
                       static_cast<float>(q.atlasY) / th,
                       static_cast<float>(q.atlasX + q.atlasWidth) / tw,
                       static_cast<float>(q.atlasY + q.atlasHeight) / th, c);
        }
    }
}

}  // namespace engine
