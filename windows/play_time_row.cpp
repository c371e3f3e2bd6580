/*
 * Ties each badge to PlayTime: a tap sets its `minutes` as the limit, and the badge equal to the
 * current limit is lit.
 */
#include "windows/play_time_row.h"

#include "core/play_time.h"

void PlayTimeBadge::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "minutes", minutes);
    BadgeFields(v);
}

bool PlayTimeBadge::Choose() { return PlayTime::SetLimitMinutes(minutes); }

bool PlayTimeBadge::Lit() const { return PlayTime::LimitMinutes() == minutes; }
