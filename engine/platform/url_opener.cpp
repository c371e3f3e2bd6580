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
constexpr std::array<std::string_view, 4> kAllowedSchemes = {"http", "https", "mailto", "market"};

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}
}  // namespace

std::string UrlRefusal(std::string_view url) {
    if (url.empty()) return "empty";
    for (char c : url) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return "it holds a control character";
    }
    // RFC 3986: a scheme starts with a letter, so "-x", "/path", "$(...)" and the like fail here.
    size_t colon = url.find(':');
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
    std::string error;
    if (!Process::SpawnDetached(Command(url), error)) {
        Log::Error("Cannot start ", _program, " for ", LogSafe(url), ": ", error);
        return false;
    }
    Log::Info("Opened ", LogSafe(url), " with ", _program);
    return true;
}

}  // namespace engine
