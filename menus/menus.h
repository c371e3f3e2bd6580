#pragma once
// The menus: the endless carousel the pack and item menus are built on.

// Registers every menus component type under its own name. Safe to call more than once.
void RegisterMenusComponents();
