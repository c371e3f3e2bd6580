#pragma once
// Analytics events: a name and its parameters, handed to the engine's analytics service.
//
//   Analytics::LogEvent::Create("GDPRWnd").Param("GDPRWnd", "ClickYes").Send();

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/analytics.h"

namespace Analytics {

class LogEvent {
public:
    static LogEvent Create(std::string name);

    // Sets a parameter (a later value for the same key replaces the earlier one, in place).
    LogEvent& Param(const std::string& key, engine::AnalyticsValue value);
    LogEvent& Param(const std::string& key, const char* value) { return Param(key, engine::AnalyticsValue{std::string(value)}); }
    LogEvent& Param(const std::string& key, int value) { return Param(key, engine::AnalyticsValue{static_cast<int64_t>(value)}); }
    // With its parameters when it has any, as a bare event name otherwise.
    void Send() const;
    // Asks the analytics service to send what it holds.
    static void FlushEvents();

    const std::string& Name() const { return _name; }
    const engine::AnalyticsParams& Data() const { return _data; }

private:
    std::string _name;
    engine::AnalyticsParams _data;
};

// The privacy consent window's events ("GDPRWnd" = "OpenWnd", "ClickYes", "ClickNo").
struct GDPRWndEvents {
    static void Opened();
    static void ClickYes();
    static void ClickNo();
};

}  // namespace Analytics
