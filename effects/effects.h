#pragma once
// The effects: the balloon celebration and the decorative animation components.

// Registers every effects component type under its own name, and the animation events
// "InvokeEndAnim" and "PlayCocos". Safe to call more than once.
void RegisterEffectsComponents();
