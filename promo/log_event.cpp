/*
 * Builds an analytics event by chained calls and passes it to the engine's service; the
 * GDPRWndEvents methods are ready-made chains of one parameter each.
 */
#include "promo/log_event.h"

#include "engine/platform/services.h"

namespace Analytics {

LogEvent LogEvent::Create(std::string name) {
    LogEvent e;
    e._name = std::move(name);
    return e;
}

// Returns this object so that calls chain; on the temporary from Create the reference ends with
// the full statement, so an event needed later belongs in a variable.
LogEvent& LogEvent::Param(const std::string& key, engine::AnalyticsValue value) {
    for (auto& [k, v] : _data)
        if (k == key) {
            v = std::move(value);
            return *this;
        }
    _data.emplace_back(key, std::move(value));
    return *this;
}

void LogEvent::Send() const {
    if (_data.empty()) engine::Services::Analytics().LogEvent(_name);
    else engine::Services::Analytics().LogEvent(_name, _data);
}

void LogEvent::FlushEvents() { engine::Services::Analytics().Flush(); }

void GDPRWndEvents::Opened() { LogEvent::Create("GDPRWnd").Param("GDPRWnd", "OpenWnd").Send(); }
void GDPRWndEvents::ClickYes() { LogEvent::Create("GDPRWnd").Param("GDPRWnd", "ClickYes").Send(); }
void GDPRWndEvents::ClickNo() { LogEvent::Create("GDPRWnd").Param("GDPRWnd", "ClickNo").Send(); }

}  // namespace Analytics
