#pragma once
// Small start-up steps and helpers: the main thread's number culture, a guard for objects
// that outlive scene loads, and the rich-text colour tag.

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

class Culture {
public:
    // Number and date texts made from now on use a point as decimal separator.
    static void Ini();
};

class DontDestroy : public engine::Component {
public:
    static inline engine::Ref<DontDestroy> _instance;
    const char* TypeName() const override { return "DontDestroy"; }
    void Awake() override;
};

class ColorExtension {
public:
    // "<color=#RRGGBBAA>" + text + "</color>", hexadecimal in upper case.
    static std::string ToColorTag(engine::Color color, const std::string& text);
};

class TestVersion {
public:
    static constexpr const char* KEY = "TEST_VERSION";
    static void Ini() {}
};
