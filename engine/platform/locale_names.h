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

// The user's language: the first usable entry of LANGUAGE, else LC_ALL, LC_MESSAGES, LANG;
// "en" when none names one.
std::string EnvironmentLanguage();
// The region of LC_ALL, LC_MESSAGES or LANG (the first that is set); "" when none names one.
std::string EnvironmentRegion();

}  // namespace engine
