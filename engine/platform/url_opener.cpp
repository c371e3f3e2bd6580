/*
 * Decides whether a link may leave the game and starts the program that opens it. Open asks the
 * external-programs switch first, then UrlRefusal, then trims mail links with FilterMailto, and
 * only then hands the result to Process::SpawnDetached. The two checking functions keep no state
 * and can be called on their own.
 */
#include "engine/platform/url_opener.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/core/log.h"
#include "engine/platform/process.h"
#include "engine/platform/services.h"
#include "engine/platform/text_checks.h"

namespace engine {
namespace {
// Kept in lower case, because the scheme is lowered before it is looked up here.
constexpr std::array<std::string_view, 4> kAllowedSchemes = {"http", "https", "mailto", "market"};

std::string Lower(std::string_view s) {
    std::string out(s);
    // Goes through unsigned char because std::tolower is undefined for negative values.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes once only, so "%2573" gives "%73". An incomplete or non-hex escape such as "%4" or "%zz"
// is copied as it stands.
std::string PercentDecoded(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}
}  // namespace

// Kept pieces are copied as written, still encoded: "mailto:x?cc=y&subject=Hi" becomes
// "mailto:x?subject=Hi" and reports "cc". The separator turns to '&' only after the first kept
// piece, so when none is kept no '?' is left behind.
std::string FilterMailto(std::string_view url, std::vector<std::string>* dropped) {
    if (url.size() < 7 || Lower(url.substr(0, 7)) != "mailto:") return std::string(url);
    size_t q = url.find('?');
    if (q == std::string_view::npos) return std::string(url);
    std::string out(url.substr(0, q));
    std::string_view query = url.substr(q + 1);
    char sep = '?';
    while (true) {
        size_t amp = query.find('&');
        std::string_view piece = query.substr(0, amp);
        // Decoded only for the comparison, so "%73ubject" counts as subject. Without a '=' the
        // whole piece is the name.
        std::string name = Lower(PercentDecoded(piece.substr(0, piece.find('='))));
        if (name == "subject" || name == "body") {
            out += sep;
            out += piece;
            sep = '&';
        } else if (!piece.empty() && dropped) {
            dropped->push_back(name);
        }
        // Tested after the piece is handled, because the last piece has no '&' behind it.
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return out;
}

std::string UrlRefusal(std::string_view url) {
    if (url.empty()) return "empty";
    for (char c : url) {
        // As a signed char, bytes from 0x80 up would be negative and pass for control characters.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return "it holds a control character";
    }
    // RFC 3986: a scheme starts with a letter, so "-x", "/path", "$(...)" and the like fail here.
    size_t colon = url.find(':');
    // Ruling out colon 0 also makes the scheme non-empty, which front() below needs.
    if (colon == std::string_view::npos || colon == 0) return "it has no scheme";
    std::string_view scheme = url.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme.front()))) return "it has no scheme";
    for (char c : scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return "it has no scheme";
    std::string lower = Lower(scheme);
    if (std::find(kAllowedSchemes.begin(), kAllowedSchemes.end(), lower) == kAllowedSchemes.end())
        return "scheme '" + lower + "' is not allowed";
    std::string_view rest = url.substr(colon + 1);
    if (lower == "http" || lower == "https") {
        if (rest.substr(0, 2) != "//") return "it has no host";
        std::string_view host = rest.substr(2);
        host = host.substr(0, host.find_first_of("/?#"));
        if (host.empty()) return "it has no host";
    } else if (rest.empty()) {
        return "it names nothing after the scheme";
    }
    return {};
}

DesktopUrlOpener::DesktopUrlOpener(std::string program) : _program(std::move(program)) {}

std::vector<std::string> DesktopUrlOpener::Command(std::string_view url) const {
    return {_program, std::string(url)};
}

// The switch comes first, so while it is off even a bad URL gets only the note that it was not
// opened.
bool DesktopUrlOpener::Open(std::string_view url) {
    if (!Services::ExternalAllowed()) {
        Log::Info("Not opening ", LogSafe(url), ": external programs are switched off");
        return false;
    }
    std::string refusal = UrlRefusal(url);
    if (!refusal.empty()) {
        Log::Warning("Refusing to open URL '", LogSafe(url), "': ", refusal);
        return false;
    }
    std::vector<std::string> dropped;
    std::string filtered = FilterMailto(url, &dropped);
    for (const std::string& name : dropped)
        Log::Warning("Mail link field '", LogSafe(name), "' dropped: only subject and body are passed on");
    // From here on url views filtered, which must live until the return. The log lines below
    // therefore show what was really passed on.
    url = filtered;
    std::string error;
    if (!Process::SpawnDetached(Command(url), error)) {
        Log::Error("Cannot start ", _program, " for ", LogSafe(url), ": ", error);
        return false;
    }
    Log::Info("Opened ", LogSafe(url), " with ", _program);
    return true;
}

}  // namespace engine
