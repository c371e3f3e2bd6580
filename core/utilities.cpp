#include "core/utilities.h"

#include <clocale>
#include <cstdio>

#include "engine/core/scene_object.h"

void Culture::Ini() {
    // Messages keep the user's language; numbers and dates are written the culture-neutral
    // way (C++ streams use the classic locale already; printf follows LC_NUMERIC).
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_TIME, "C");
}

void DontDestroy::Awake() {
    if (_instance && _instance.Get() != this) {
        engine::Destroy(&GetSceneObject());
        return;
    }
    _instance = this;
    engine::KeepAcrossLoads(&GetSceneObject());
}

std::string ColorExtension::ToColorTag(engine::Color c, const std::string& text) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", c.R8(), c.G8(), c.B8(), c.A8());
    return std::string("<color=#") + hex + ">" + text + "</color>";
}
