#pragma once
// Texts of the windows and outreach pieces, by term, in the current language. Right-to-left
// runs come back in visual order (numbers are not reversed).

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

class LocalizeExtensions {
public:
    // The translation, or "[" + term + "]" when there is none (or it is empty).
    static std::string Localize(std::string_view term);
};

// Puts the translation of its term into the text element of its object when created (and
// again when the language changes through Refresh).
class LocalizeText : public engine::Component {
public:
    std::string term;
    const char* TypeName() const override { return "LocalizeText"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;
    void Refresh();
    // Every LocalizeText that stands: after the language changed.
    static void RefreshAll();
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
