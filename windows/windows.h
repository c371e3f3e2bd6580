#pragma once
// The windows and their controls: the settings window, the two-state buttons, the two-button
// switch, in-text links, the small text components and the parental gate.

// Registers every windows component type under its own name. Safe to call more than once.
// (The tilt switch's start-up hook is AccelerationState::Ini.)
void RegisterWindowsComponents();
