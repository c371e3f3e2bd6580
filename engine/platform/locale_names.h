#pragma once
// Language and region codes from locale names and the environment.

#include <string>
#include <string_view>

namespace engine {

// "ru_RU.UTF-8" -> "ru", "pt_BR" -> "pt", "he" -> "he"; "" for C, POSIX and anything that is
// not a language code (two or three letters).
std::string LanguageOfLocale(std::string_view locale);
// "en_GB.UTF-8@euro" -> "GB"; "" when the name holds no two-letter region.
std::string RegionOfLocale(std::string_view locale);

// A language code from a language or locale name: "pt_BR.UTF-8" -> "pt_BR", "RU" -> "ru",
// "de-AT" -> "de_AT"; "" when it names no language (C, POSIX, junk).
std::string LanguageCode(std::string_view name);

// The user's language: the first usable entry of LANGUAGE, else LC_ALL, LC_MESSAGES, LANG;
// "en" when none names one.
std::string EnvironmentLanguage();
// The same with its region where the entry names one ("pt_BR").
std::string EnvironmentLanguageCode();
// The region of LC_ALL, LC_MESSAGES or LANG (the first that is set); "" when none names one.
std::string EnvironmentRegion();

}  // namespace engine
