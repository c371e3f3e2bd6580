#pragma once
// Values the game keeps under keys of their own and reads back at start. A stored value that is
// not what its reader expects (a wrong JSON shape, a wrong kind, junk, a number out of range) is
// damage: its text is put aside under "<key>.damaged", one error line per key and run says so,
// and the reader's default is used. The damaged value stays under its key until the game next
// writes that key, so nothing is lost by merely reading it.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/data/preferences.h"

namespace StoredKey {

// "<key>.damaged".
std::string DamagedKey(std::string_view key);

// Keeps `text` aside under DamagedKey(key) and logs the damage, once per key in a run.
void Damaged(std::string_view key, std::string_view text, std::string_view why);

// A text key: `fallback` when the key is missing; otherwise parse(text), a std::optional<T>
// that is empty for damage. A value of another kind is damage too.
template <class T, class Parse>
T ReadText(std::string_view key, T fallback, Parse&& parse) {
    std::optional<std::string> text = engine::Preferences::GetAsText(key);
    if (!text) return fallback;
    if (!engine::Preferences::HoldsText(key)) {
        Damaged(key, *text, "it is not a text");
        return fallback;
    }
    std::optional<T> value = std::forward<Parse>(parse)(std::string_view(*text));
    if (!value) {
        Damaged(key, *text, "its text is not what the game writes there");
        return fallback;
    }
    return std::move(*value);
}

// An integer key: `fallback` when missing; damage when it holds another kind or a value
// outside [min, max].
int ReadInt(std::string_view key, int fallback, int min, int max);

// Tests: every key may report its damage again.
void ForgetReportsForTesting();

}  // namespace StoredKey
