/*
 * Ties each badge to LanguageChoice: a tap hands over its `code`, and the badge whose `code`
 * matches the current one is lit.
 */
#include "windows/language_row.h"

#include "core/language_choice.h"

void LanguageBadge::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "code", code);
    BadgeFields(v);
}

bool LanguageBadge::Choose() { return LanguageChoice::Choose(code); }

bool LanguageBadge::Lit() const { return LanguageChoice::Current() == code; }
