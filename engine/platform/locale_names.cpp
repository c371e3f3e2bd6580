/*
 * Takes locale names apart into language and region codes, and picks the user's language from the
 * environment. Both parsers cut the name at its separators, check what is left for length and
 * letters, and normalise its case, so a rejected name comes back as an empty string. The
 * environment functions lean on that emptiness to tell a usable entry from C, POSIX or junk.
 */
#include "engine/platform/locale_names.h"

#include <cctype>
#include <cstdlib>

namespace engine {
namespace {
bool AllAlpha(std::string_view s) {
    for (char c : s)
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string_view Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}
}  // namespace

// "C.UTF-8" is cut to "C", too short, and "POSIX" is too long, so both give "".
std::string LanguageOfLocale(std::string_view locale) {
    std::string_view lang = locale.substr(0, locale.find_first_of("_.@-"));
    if (lang.size() < 2 || lang.size() > 3 || !AllAlpha(lang)) return {};
    std::string out(lang);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string RegionOfLocale(std::string_view locale) {
    if (LanguageOfLocale(locale).empty()) return {};
    // A name without a region can still match here: "en.UTF-8" splits at the hyphen of its
    // encoding, leaving "8", which the length check below turns down.
    size_t sep = locale.find_first_of("_-");
    if (sep == std::string_view::npos) return {};
    std::string_view region = locale.substr(sep + 1);
    region = region.substr(0, region.find_first_of(".@"));
    if (region.size() != 2 || !AllAlpha(region)) return {};
    std::string out(region);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string LanguageCode(std::string_view name) {
    std::string lang = LanguageOfLocale(name);
    if (lang.empty()) return {};
    std::string region = RegionOfLocale(name);
    return region.empty() ? lang : lang + "_" + region;
}

std::string EnvironmentLanguageCode() {
    std::string_view list = Env("LANGUAGE");
    // Unusable entries are skipped: "C:pt_BR:en" gives "pt_BR". A trailing colon leaves an empty
    // list, which ends the loop.
    while (!list.empty()) {
        size_t colon = list.find(':');
        std::string code = LanguageCode(list.substr(0, colon));
        if (!code.empty()) return code;
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string_view v = Env(name);
        if (v.empty()) continue;
        std::string code = LanguageCode(v);
        return code.empty() ? "en" : code;  // the first one set decides, C included
    }
    return "en";
}

std::string EnvironmentLanguage() { return LanguageOfLocale(EnvironmentLanguageCode()); }

// LANGUAGE is not consulted, so the region can belong to another locale than the language.
std::string EnvironmentRegion() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string_view v = Env(name);
        if (!v.empty()) return RegionOfLocale(v);
    }
    return {};
}

}  // namespace engine
