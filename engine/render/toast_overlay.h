#pragma once
// Draws the platform's toast (a short message) over the game, near the bottom of the screen.

namespace engine {
void InstallToastOverlay();
}
