#pragma once
// Translations: terms (message ids such as "shareText") looked up in the catalogue of the
// current language.
//
//   auto& loc = engine::Services::Localization();
//   loc.SetLanguage("ru");
//   std::string text = loc.TranslateForDisplay("messageDoScreen");   // visual order
//   if (!loc.Lookup("newTerm")) { ...not translated anywhere... }
//
// Catalogues are PO files in assets/locale/<lang>.po, compiled at build time into
// <build>/locale/<lang>/LC_MESSAGES/constructor.mo. A term the current language lacks comes
// from the English catalogue; a term no catalogue has is missing. Main thread.

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Localization {
public:
    virtual ~Localization() = default;
    // A language code ("ru", "he"; a locale name such as "pt_BR.UTF-8" is reduced to its
    // language). False, and nothing changes, when it is not a language code.
    virtual bool SetLanguage(std::string_view language) = 0;
    virtual std::string Language() = 0;
    // The translation, or nothing when no catalogue has the term.
    virtual std::optional<std::string> Lookup(std::string_view term) = 0;

    // The translation in logical order, or the term itself when it is missing (logged once
    // per term).
    std::string Translate(std::string_view term);
    // The translation in visual order, for drawing: right-to-left runs are reordered.
    std::string TranslateForDisplay(std::string_view term);

private:
    std::set<std::string, std::less<>> _reported;
};

// gettext over the compiled catalogues. Making one sets the messages locale to C.UTF-8 (the
// language is chosen with LANGUAGE; numbers and the like keep the C locale) and chooses the
// language of the environment (see EnvironmentLanguage) until SetLanguage is called.
class GettextLocalization final : public Localization {
public:
    struct Config {
        // Holds <lang>/LC_MESSAGES/<domain>.mo; empty: the "locale" folder next to the program.
        std::filesystem::path localeDir;
        std::string domain = "constructor";
        // Where terms the current language lacks come from; empty: nowhere.
        std::string fallbackLanguage = "en";
    };
    GettextLocalization();
    explicit GettextLocalization(Config config);
    bool SetLanguage(std::string_view language) override;
    std::string Language() override { return _language; }
    std::optional<std::string> Lookup(std::string_view term) override;
    const std::filesystem::path& LocaleDir() const { return _config.localeDir; }

private:
    bool CatalogueUsable(const std::string& lang);
    Config _config;
    std::string _language;
    bool _untranslated = false;  // no sound catalogue to ask
};

// Answers from a table per language; records every term looked up.
class FakeLocalization final : public Localization {
public:
    bool SetLanguage(std::string_view language) override;
    std::string Language() override { return language; }
    std::optional<std::string> Lookup(std::string_view term) override;

    std::string language = "en";
    std::map<std::string, std::map<std::string, std::string, std::less<>>> catalogues;  // language -> term -> text
    std::vector<std::string> lookups;
};

}  // namespace engine
