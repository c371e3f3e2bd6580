#pragma once
// The stored tilt switch of the settings window. Only a stored 1 counts as on, here and in the
// carousel, which reads the same key itself: a fresh install has the tilt off.

class AccelerationState {
public:
    static constexpr const char* accelerationName = "Axselerometr";
    static inline bool _isOn = false;

    // Start-up hook (after the first scene has loaded): reads the stored switch.
    static void Ini();
    static bool IsOn() { return _isOn; }
    // Stores a changed value as 1 or 0; the same value again writes nothing.
    static void SetIsOn(bool value);
};
