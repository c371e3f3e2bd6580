#pragma once
// Everything the game registers with the engine: its component types and configuration
// assets, and its start-up hooks in their two phases.

namespace app {

void RegisterGameTypes();
void RegisterStartupHooks();

}  // namespace app
