#pragma once
// The look of a badge in a row of choices (the parents' corner's languages and play times): the
// chosen one in its full colour with its name in bold, the others dimmed.

#include "engine/core/component.h"
#include "engine/ui/graphic.h"

void ShowChoiceBadge(engine::Component& badge, engine::Image* image, bool chosen);
