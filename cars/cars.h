#pragma once
// Registers the component types of the prize scene, the garage and the car close-up.
void RegisterCarsComponents();
