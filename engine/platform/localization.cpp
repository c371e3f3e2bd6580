#include "engine/platform/localization.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/bidi.h"
#include "engine/platform/locale_names.h"
#include "engine/platform/text_checks.h"

namespace engine {

std::string Localization::Translate(std::string_view term) {
    if (auto text = Lookup(term)) return *text;
    if (_reported.find(term) == _reported.end()) {
        _reported.emplace(term);
        Log::Warning("No translation for '", LogSafe(term), "' in language ", Language());
    }
    return std::string(term);
}

std::string Localization::TranslateForDisplay(std::string_view term) { return BidiToVisual(Translate(term)); }

namespace {
std::filesystem::path ProgramLocaleDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (ec ? std::filesystem::current_path(ec) : exe.parent_path()) / "locale";
}
}  // namespace

GettextLocalization::GettextLocalization() : GettextLocalization(Config{}) {}

GettextLocalization::GettextLocalization(Config config) : _config(std::move(config)) {
    if (_config.localeDir.empty()) _config.localeDir = ProgramLocaleDir();
    // Only the messages category: a locale with a decimal comma must never reach number
    // parsing. C.UTF-8 exists everywhere and, unlike C, lets LANGUAGE choose the catalogue.
    if (!std::setlocale(LC_MESSAGES, "C.UTF-8")) Log::Warning("The C.UTF-8 locale is missing: translations are off");
    bindtextdomain(_config.domain.c_str(), _config.localeDir.c_str());
    bind_textdomain_codeset(_config.domain.c_str(), "UTF-8");
    if (!SetLanguage(EnvironmentLanguage())) SetLanguage("en");
}

bool GettextLocalization::SetLanguage(std::string_view language) {
    std::string lang = LanguageOfLocale(language);
    if (lang.empty()) {
        Log::Warning("Not a language: '", LogSafe(language), "'");
        return false;
    }
    // A damaged catalogue would crash gettext at the first lookup: only sound ones are bound.
    std::string chain;
    std::vector<std::string> wanted{lang};
    if (!_config.fallbackLanguage.empty() && _config.fallbackLanguage != lang) wanted.push_back(_config.fallbackLanguage);
    for (const std::string& l : wanted)
        if (CatalogueUsable(l)) chain += (chain.empty() ? "" : ":") + l;
    _untranslated = chain.empty();
    if (_untranslated) chain = lang;  // nothing sound to read: Lookup does not ask gettext
    setenv("LANGUAGE", chain.c_str(), 1);
    // gettext caches what it found; naming the domain again makes it look afresh.
    textdomain(_config.domain.c_str());
    _language = lang;
    std::filesystem::path mo = _config.localeDir / lang / "LC_MESSAGES" / (_config.domain + ".mo");
    std::error_code ec;
    if (!std::filesystem::exists(mo, ec)) Log::Info("No catalogue for language ", lang, " at ", mo.string());
    return true;
}

bool GettextLocalization::CatalogueUsable(const std::string& lang) {
    std::filesystem::path mo = _config.localeDir / lang / "LC_MESSAGES" / (_config.domain + ".mo");
    std::error_code ec;
    if (!std::filesystem::exists(mo, ec)) return true;  // gettext finds nothing there, safely
    std::string why;
    auto size = std::filesystem::file_size(mo, ec);
    if (ec || !std::filesystem::is_regular_file(mo, ec) || size > (64u << 20)) {
        why = "not a readable file of sane size";
    } else {
        std::ifstream in(mo, std::ios::binary);
        std::string bytes(static_cast<size_t>(size), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!in || !CheckMoCatalogue(bytes, &why)) {
            if (why.empty()) why = "could not be read";
        } else {
            return true;
        }
    }
    Log::Error("Translation catalogue ", mo.string(), " is damaged (", why, "); its terms are not used");
    return false;
}

std::optional<std::string> GettextLocalization::Lookup(std::string_view term) {
    if (term.empty() || _untranslated) return std::nullopt;  // "" is the catalogue's header, not a term
    std::string id(term);
    const char* text = dgettext(_config.domain.c_str(), id.c_str());
    // gettext hands back its argument itself when there is no translation.
    if (text == id.c_str()) return std::nullopt;
    return std::string(text);
}

bool FakeLocalization::SetLanguage(std::string_view lang) {
    std::string code = LanguageOfLocale(lang);
    if (code.empty()) return false;
    language = code;
    return true;
}

std::optional<std::string> FakeLocalization::Lookup(std::string_view term) {
    lookups.emplace_back(term);
    for (const std::string& lang : {language, std::string("en")}) {
        auto cat = catalogues.find(lang);
        if (cat == catalogues.end()) continue;
        auto it = cat->second.find(term);
        if (it != cat->second.end()) return it->second;
    }
    return std::nullopt;
}

}  // namespace engine
