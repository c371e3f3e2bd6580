#pragma once
// Everything the game registers with the engine: its component types and configuration
// assets, and its start-up hooks in their two phases.

#include <string>

namespace app {

void RegisterGameTypes();
void RegisterStartupHooks();

// Straight into a scene from the command line: the pack and item a child would have chosen in
// the menus. When the first scene is the game scene, the item's banner rule is set as the item
// menu sets it; otherwise it is left alone. The game scene with no pack or item named starts on
// the pack given (else the first) and its first item; other scenes with none named are left to
// the menus.
void ChooseStartItem(const std::string& firstScene, const std::string& pack, const std::string& item);

}  // namespace app
