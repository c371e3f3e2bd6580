#pragma once
// Analytics events: a name and its parameters.
//
//   engine::Services::Analytics().LogEvent("item_done", {{"pack", "cars"}, {"seconds", 41.5}});
//   engine::Services::Analytics().LogEvent("app_start");
//
// The desktop appends one JSON line per event to analytics.jsonl in the data folder:
//   {"time":"2026-01-01T00:00:00.000Z","event":"item_done","params":{"pack":"cars","seconds":41.5}}
// (parameters in the order given; "params" is {} for a bare event). Any thread.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/time.h"

namespace engine {

using AnalyticsValue = std::variant<std::string, int64_t, double, bool>;
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void LogEvent(std::string_view name, const AnalyticsParams& params = {}) = 0;
    // Sends what is queued; the desktop writes every event at once, so there is nothing to do.
    virtual void Flush() {}
};

class FileAnalytics final : public Analytics {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    FileAnalytics() = default;
    explicit FileAnalytics(std::filesystem::path file) : _file(std::move(file)) {}
    // Each line is written and flushed at once; a line that cannot be written is logged (the
    // first failure only) and dropped.
    void LogEvent(std::string_view name, const AnalyticsParams& params = {}) override;

private:
    std::filesystem::path _file;  // empty: the data folder's
    std::mutex _mutex;
    bool _failureLogged = false;
};

class FakeAnalytics final : public Analytics {
public:
    void LogEvent(std::string_view name, const AnalyticsParams& params = {}) override {
        std::lock_guard lock(_mutex);
        events.push_back({std::string(name), params});
    }
    struct Event {
        std::string name;
        AnalyticsParams params;
    };
    void Flush() override { ++flushes; }
    std::vector<Event> events;
    int flushes = 0;

private:
    std::mutex _mutex;
};

// One line of the file, without its line end. Text that is not UTF-8 is repaired.
std::string AnalyticsLine(std::string_view name, const AnalyticsParams& params, UtcTime when);

}  // namespace engine
