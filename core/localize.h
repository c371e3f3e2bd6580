#pragma once
// Texts of the windows and outreach pieces, by term, in the current language. Right-to-left
// runs come back in visual order (numbers are not reversed).

#include <string>
#include <string_view>
#include <vector>

class LocalizeExtensions {
public:
    // The translation, or "[" + term + "]" when there is none (or it is empty).
    static std::string Localize(std::string_view term);
};

class StringExt {
public:
    // The translation, or "" when there is none.
    static std::string Locale(std::string_view value);
    static std::string Locale(std::string_view value, const std::vector<std::string>& args);
    // Composite formatting: "{0}", "{1}", ... replaced by the arguments; "{{" and "}}" are
    // braces. A placeholder without an argument stays as it is.
    static std::string Format(std::string_view value, const std::vector<std::string>& args);
};
