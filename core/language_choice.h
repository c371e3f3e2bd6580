#pragma once
// The language of the game's texts. A parent chooses it in the parents' corner; it is stored
// under "language" as one of the codes of Choices(), or empty for the system's language, and
// `--lang` overrides it for one run without storing. The choice counts as the device's system
// language for everything that asks (the house banner's and the sibling game's pictures, the
// more-games request), and every text on screen changes at once. Main thread.

#include <string>
#include <string_view>
#include <vector>

namespace LanguageChoice {

inline constexpr const char* kKey = "language";

struct Choice {
    const char* code;     // "" for the system's language
    const char* ownName;  // the language's name in itself; "" for the system's (see kSystemTerm)
};
// The row of badges, in order; the last one is the system's language.
const std::vector<Choice>& Choices();
// The term of the system's badge ("as the system").
inline constexpr const char* kSystemTerm = "languageSystem";
bool IsChoice(std::string_view code);

// At start, once the localisation service exists: reads the stored choice (an unknown code or
// another kind of value is damage: the system's language, one error line, the text kept under
// "language.damaged") and applies it, or `commandLine` (any language code) for this run.
void Start(std::string_view commandLine);
// A parent's choice: stored and applied at once. False for a code not in Choices().
bool Choose(std::string_view code);
// The stored choice ("" for the system's).
std::string Stored();
// The badge shown as chosen: the stored choice, or the run's --lang while no choice was made.
std::string Current();
// Puts the language in effect into every text on screen and the window title.
void Apply(std::string_view code);

void ResetForTesting();

}  // namespace LanguageChoice
