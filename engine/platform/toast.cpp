/*
 * Gives each message its start and end time when it is queued, so showing toasts needs no timer:
 * Current compares those times with the clock and drops what has ended. One mutex guards the queue
 * for both sides.
 */
#include "engine/platform/toast.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/platform/services.h"

namespace engine {

void ToastQueue::Show(std::string text, float seconds) {
    if (text.empty()) return;
    // A NaN or infinite end would never be reached and would block the queue for good.
    if (!std::isfinite(seconds) || seconds <= 0) seconds = kDefaultSeconds;
    double now = Time::RealtimeSinceStartup();
    std::lock_guard lock(_mutex);
    // If the last message ends at 12.0 and it is now 10.5, a two-second one runs from 12.0 to
    // 14.0. The max matters when the last one has already ended but is still queued.
    double start = _queue.empty() ? now : std::max(now, _queue.back().end);
    _queue.push_back({std::move(text), start, start + seconds});
}

std::optional<ToastMessage> ToastQueue::Current() {
    double now = Time::RealtimeSinceStartup();
    std::lock_guard lock(_mutex);
    std::erase_if(_queue, [now](const Entry& e) { return e.end <= now; });
    if (_queue.empty() || _queue.front().start > now) return std::nullopt;
    return ToastMessage{_queue.front().text, static_cast<float>(_queue.front().end - now)};
}

void ToastQueue::Clear() {
    std::lock_guard lock(_mutex);
    _queue.clear();
}

void FakeToaster::Show(std::string text, float seconds) { shown.push_back({std::move(text), seconds}); }

std::optional<ToastMessage> FakeToaster::Current() {
    if (shown.empty()) return std::nullopt;
    return shown.back();
}

void Toast::Show(std::string text, float seconds) { Services::Toaster().Show(std::move(text), seconds); }
std::optional<ToastMessage> Toast::Current() { return Services::Toaster().Current(); }

}  // namespace engine
