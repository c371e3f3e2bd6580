/*
 * Sets the engine's log filter and writes Info lines, with numbered placeholders filled in by
 * Format first.
 */
#include "startup/logger.h"

#include <vector>

namespace Kobbly::DebugTools {

void Logger::Ini() { engine::Log::SetFilter(_override.value_or(engine::LogLevel::Error)); }

void Logger::LogF(const std::string& text) { engine::Log::Info(text); }

// Braces that do not hold an index in range are copied unchanged: with the single argument "a",
// "{0} of {1} {x}" gives "a of {1} {x}". Inserted arguments are not scanned again, so braces
// inside them survive.
std::string Logger::Format(const std::string& format, std::initializer_list<std::string> args) {
    const std::vector<std::string> a(args);
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '{') {
            const size_t close = format.find('}', i);
            if (close != std::string::npos && close > i + 1) {
                size_t n = 0;
                bool digits = true;
                for (size_t j = i + 1; j < close; ++j) {
                    if (format[j] < '0' || format[j] > '9') digits = false;
                    else n = n * 10 + static_cast<size_t>(format[j] - '0');
                }
                if (digits && n < a.size()) {
                    out += a[n];
                    i = close;
                    continue;
                }
            }
        }
        out += format[i];
    }
    return out;
}

}  // namespace Kobbly::DebugTools
