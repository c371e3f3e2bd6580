#pragma once
// Registration of the puzzle's component types.

void RegisterPuzzleComponents();
