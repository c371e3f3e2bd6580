/*
 * Turns each event into one line of JSON and appends it to a file. LogEvent refuses an empty name,
 * has AnalyticsLine build the text, and only then takes the mutex to open, write and close the
 * file, so threads sharing one object cannot mix their lines.
 */
#include "engine/platform/analytics.h"

#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/data/paths.h"
#include "engine/platform/text_checks.h"

namespace engine {
namespace {
std::string IsoUtc(UtcTime when) {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(when.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    long millis = static_cast<long>(ms % 1000);
    // Division truncates toward zero, so a time before 1970 leaves a negative remainder: -1 ms
    // splits into 0 s and -1 ms, which becomes -1 s and 999 ms here.
    if (millis < 0) {
        millis += 1000;
        --seconds;
    }
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &tm);
    char frac[8];
    std::snprintf(frac, sizeof frac, ".%03dZ", static_cast<int>(millis));
    return std::string(date) + frac;
}
}  // namespace

std::string AnalyticsLine(std::string_view name, const AnalyticsParams& params, UtcTime when) {
    nlohmann::ordered_json line;
    line["time"] = IsoUtc(when);
    line["event"] = ToValidUtf8(name);
    // Without this an event with no parameters would print null instead of {}.
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    for (const auto& [rawKey, value] : params) {
        const std::string key = ToValidUtf8(rawKey);  // a copy: clang 14 cannot capture a binding
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // A repeated key keeps its first position but takes the last value.
                if constexpr (std::is_same_v<V, std::string>) p[key] = ToValidUtf8(v);
                else p[key] = v;
            },
            value);
    }
    line["params"] = std::move(p);
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void FileAnalytics::LogEvent(std::string_view name, const AnalyticsParams& params) {
    if (name.empty()) {
        Log::Warning("Analytics: an event without a name was dropped");
        return;
    }
    std::string line = AnalyticsLine(name, params, Time::UtcNow()) + "\n";
    std::lock_guard lock(_mutex);
    std::filesystem::path file = _file.empty() && !Paths::DataDir().empty() ? Paths::DataDir() / kFileName : _file;
    std::FILE* f = file.empty() ? nullptr : std::fopen(file.c_str(), "ab");
    bool ok = f && std::fwrite(line.data(), 1, line.size(), f) == line.size();
    // fclose writes out what is still buffered, so a full disk may show only here. It stands left
    // of && so that the file is closed even after a short write.
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok && !_failureLogged) {
        _failureLogged = true;
        Log::Error("Analytics: cannot append to ", file.empty() ? std::string("(no data folder)") : file.string());
    }
}

}  // namespace engine
