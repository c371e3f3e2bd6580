#pragma once
// The puzzle item's own component at the root of an item's template, as the game's items
// expect it: made alike for the built-in items (the art tool) and a parent's drawings (the game).

#include <nlohmann/json.hpp>

namespace engine::art {

// `parts` and `zones`: the references to the template's ItemPart and PartZone components.
nlohmann::ordered_json ItemObjComponent(nlohmann::ordered_json parts, nlohmann::ordered_json zones);

}  // namespace engine::art
