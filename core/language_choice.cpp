/*
 * Settles which language the texts use, from the parent's stored choice or a command-line
 * override, and puts it into effect. Start and Choose update the shared state first and then call
 * Apply, which switches the localization before refreshing what is on screen. Only Choose writes
 * to the preferences, so an override ends with the run.
 */
#include "core/language_choice.h"

#include <algorithm>
#include <optional>

#include "core/localize.h"
#include "core/stored_key.h"
#include "engine/backend/backend.h"
#include "engine/core/log.h"
#include "engine/data/preferences.h"
#include "engine/platform/device_info.h"
#include "engine/platform/locale_names.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"
#include "engine/platform/text_checks.h"

namespace LanguageChoice {
namespace {
// The two part only after an override: with "de" stored and a command line read as "fr", current
// is "fr" and stored stays "de".
struct State {
    std::string stored;   // the parent's choice as stored
    std::string current;  // what the row shows as chosen
};
State& S() {
    static State s;
    return s;
}
}  // namespace

const std::vector<Choice>& Choices() {
    static const std::vector<Choice> choices = {
        {"en", "English"},  {"ru", "Русский"},  {"de", "Deutsch"},            {"fr", "Français"}, {"es", "Español"},
        {"it", "Italiano"}, {"pt_BR", "Português (Brasil)"}, {"pl", "Polski"}, {"uk", "Українська"}, {"", ""},
    };
    return choices;
}

// The match is exact: "pt_BR" is a choice, "pt" and "PT_BR" are not.
bool IsChoice(std::string_view code) {
    const auto& c = Choices();
    return std::any_of(c.begin(), c.end(), [&](const Choice& x) { return code == x.code; });
}

namespace {
std::string ReadStored() {
    return StoredKey::ReadText<std::string>(kKey, "", [](std::string_view text) -> std::optional<std::string> {
        // Stored text outside the list is refused, so it never becomes the choice.
        if (!IsChoice(text)) return std::nullopt;
        return std::string(text);
    });
}
}  // namespace

void Apply(std::string_view code) {
    // An empty code stands for the system's language. It is resolved for the localization only;
    // the device info below receives the code as given.
    const std::string effective = code.empty() ? engine::EnvironmentLanguageCode() : std::string(code);
    // A language the localization does not accept falls back to English.
    if (!engine::Services::Localization().SetLanguage(effective)) engine::Services::Localization().SetLanguage("en");
    engine::Services::DeviceInfo().SetLanguage(code);
    // Must follow the switch above, as must the title, since both look their texts up in the
    // language then set.
    LocalizeText::RefreshAll();
    engine::SdlBackend::SetTitle(LocalizeExtensions::Localize("windowTitle"));
    engine::Log::Info("Texts in ", engine::Services::Localization().Language(), code.empty() ? " (the system's language)" : "");
}

void Start(std::string_view commandLine) {
    State& s = S();
    s.stored = ReadStored();
    s.current = s.stored;
    if (!commandLine.empty()) {
        const std::string code = engine::LanguageCode(commandLine);
        if (code.empty()) {
            engine::Log::Warning("--lang ", engine::LogSafe(commandLine), " is not a language code; the chosen one is used");
        } else {
            // Not checked against Choices, so current can hold a code that the list does not
            // offer.
            s.current = code;
        }
    }
    Apply(s.current);
}

bool Choose(std::string_view code) {
    // Refused before anything changes: state, preferences and texts stay as they were.
    if (!IsChoice(code)) return false;
    State& s = S();
    s.stored = std::string(code);
    // A choice made during the run also ends a command-line override.
    s.current = s.stored;
    engine::Preferences::SetString(kKey, s.stored);
    Apply(s.current);
    return true;
}

std::string Stored() { return S().stored; }
std::string Current() { return S().current; }

// Resets the remembered codes only; the stored preference and the language in effect remain.
void ResetForTesting() { S() = State{}; }

}  // namespace LanguageChoice
