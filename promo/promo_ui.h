#pragma once
// Registers the components of the more-games block, window and button and the rating prompt.
void RegisterPromoComponents();
