#pragma once
// The parents' corner's row of play-time limits: off, 15, 30, 45 or 60 minutes a day. Tapping a
// badge stores the choice and applies it at once; the chosen badge is lit.

#include "windows/choice_badge.h"

class PlayTimeBadge final : public ChoiceBadge<PlayTimeBadge> {
public:
    int minutes = 0;  // 0: no limit

    const char* TypeName() const override { return "PlayTimeBadge"; }
    void Fields(engine::FieldVisitor& v) override;

    bool Choose();
    bool Lit() const;
};
