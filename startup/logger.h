#pragma once
// The game's small log helper. Its start-up hook narrows what the program writes out once
// the first scene is up: ordinary lines go, errors and exceptions stay (a parent's bug report
// needs them). --log-level keeps more for a developer or a test.

#include <optional>
#include <string>

#include "engine/core/log.h"

namespace Kobbly::DebugTools {

class Logger {
public:
    // What Ini sets the filter to when the command line asked for a level.
    static inline std::optional<engine::LogLevel> _override;

    static void Ini();
    static void LogF(const std::string& text);
    // Composite formatting: "{0}", "{1}", ... replaced by the arguments.
    template <class... A>
    static void LogF(const std::string& format, const A&... args) {
        LogF(Format(format, {engine::detail::Concat(args)...}));
    }

private:
    static std::string Format(const std::string& format, std::initializer_list<std::string> args);
};

}  // namespace Kobbly::DebugTools
