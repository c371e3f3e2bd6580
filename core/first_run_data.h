#pragma once
// The first run of the installation, stored under "firstRunData" as UTC "dd-MM-yyyy HH:mm".

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/time.h"

class FirstRunData {
public:
    static constexpr const char* firstRunData = "firstRunData";
    static inline engine::UtcTime _time{};
    static inline bool _firstSession = false;

    static engine::UtcTime RunData();
    static bool IsFirstSession();

    // The stored text of a time, and the exact reading of such a text.
    static std::string Format(engine::UtcTime t);
    static std::optional<engine::UtcTime> Parse(std::string_view text);
};
