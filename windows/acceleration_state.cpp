/*
 * Keeps the switch in a static flag, loaded by Ini and written to preferences only on change.
 */
#include "windows/acceleration_state.h"

#include "engine/data/preferences.h"

void AccelerationState::Ini() { _isOn = engine::Preferences::GetInt(accelerationName, 0) == 1; }

void AccelerationState::SetIsOn(bool value) {
    if (value == _isOn) return;
    _isOn = value;
    engine::Preferences::SetInt(accelerationName, value ? 1 : 0);
}
