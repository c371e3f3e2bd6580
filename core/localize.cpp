/*
 * Looks up terms through the localisation service and turns the result into visual order for
 * drawing. A missing or empty translation comes back from Localize as the term in brackets, from
 * Locale as an empty string. LocalizeText components stand in one shared list from Awake to
 * OnDestroy, and RefreshAll walks it to set their texts again.
 */
#include "core/localize.h"

#include <algorithm>
#include <cctype>

#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "engine/platform/bidi.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/text.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"

std::string LocalizeExtensions::Localize(std::string_view term) {
    auto t = engine::Services::Localization().Lookup(term);
    if (!t || t->empty()) return "[" + std::string(term) + "]";
    return engine::BidiToVisual(*t);
}

std::string StringExt::Locale(std::string_view value) {
    auto t = engine::Services::Localization().Lookup(value);
    if (!t || t->empty()) return {};
    return engine::BidiToVisual(*t);
}

// Without a translation the format string is empty, so the result is empty too, whatever the
// arguments.
std::string StringExt::Locale(std::string_view value, const std::vector<std::string>& args) {
    return Format(Locale(value), args);
}

// A single pass from left to right: inserted arguments are not scanned again, so braces inside
// them stay. "{{0}}" gives "{0}" and uses no argument.
std::string StringExt::Format(std::string_view value, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '{' && i + 1 < value.size() && value[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < value.size() && value[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        if (c == '{') {
            size_t close = value.find('}', i);
            if (close != std::string_view::npos) {
                std::string_view inside = value.substr(i + 1, close - i - 1);
                // What follows a comma or colon is dropped: "{0:N2}" inserts argument 0 as it is.
                std::string_view index = inside.substr(0, inside.find_first_of(",:"));
                bool digits = !index.empty();
                for (char d : index) digits &= std::isdigit(static_cast<unsigned char>(d)) != 0;
                // At most five digits, so stoul cannot throw for a number out of range.
                if (digits && index.size() < 6) {
                    size_t n = std::stoul(std::string(index));
                    if (n < args.size()) {
                        out += args[n];
                        i = close;
                        continue;
                    }
                }
            }
        }
        out += c;
    }
    return out;
}

void LocalizeText::Fields(engine::FieldVisitor& v) { engine::Field(v, "term", term); }

namespace {
std::vector<LocalizeText*>& Standing() {
    static std::vector<LocalizeText*> all;
    return all;
}
}  // namespace

void LocalizeText::Awake() {
    Standing().push_back(this);
    Refresh();
}

void LocalizeText::OnDestroy() { std::erase(Standing(), this); }

void LocalizeText::RefreshAll() {
    // Walks a copy, so a change to the list during a Refresh does not invalidate the loop.
    for (LocalizeText* t : std::vector<LocalizeText*>(Standing())) t->Refresh();
}

void LocalizeText::Refresh() {
    // An empty term leaves the element's text as it stands.
    if (term.empty()) return;
    if (auto* t = GetComponent<engine::Text>()) t->text = LocalizeExtensions::Localize(term);
    else if (auto* m = GetComponent<engine::TextMesh>()) m->text = LocalizeExtensions::Localize(term);
}
