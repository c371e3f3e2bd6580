/*
 * Keeps a growing delay for each key and calls the stored callback once the delay has passed. Add
 * registers a key first, Repeat arms it and starts the Check loop if that is not running, and Stop
 * disarms it and restores the first delay. Check ends itself when nothing is pending.
 */
#include "ads/repeat_request.h"

#include <chrono>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"

namespace Kobbly::Ads {

void RepeatRequest::Record::IncTime() {
    // The end time uses the present delay, and only then does the delay grow: sec 10 and inc 2
    // give waits of 10, 20 and 40 seconds until Stop.
    endTime = engine::Time::UtcNow() +
              std::chrono::duration_cast<engine::UtcTime::duration>(std::chrono::duration<double>(sec));
    sec = sec * inc;
}

void RepeatRequest::Record::Reset() {
    callback = nullptr;
    sec = defSec;
}

RepeatRequest* RepeatRequest::Instance() {
    if (RepeatRequest* r = _instance.Get()) return r;
    engine::SceneObject* obj = engine::SceneObject::Create("RepeatRequest(AtCode)");
    engine::KeepAcrossLoads(obj);
    RepeatRequest* r = obj->AddComponent<RepeatRequest>();
    _instance = r;
    return r;
}

void RepeatRequest::OnDestroy() {
    _corout.Cancel();
    _work = false;
    if (_instance.Get() == this) _instance = nullptr;
}

// The pointer is good only until Add grows the vector, so it must not be kept.
RepeatRequest::Record* RepeatRequest::FindRecord(const std::string& key) {
    for (Record& r : _records)
        if (r.key == key) return &r;
    return nullptr;
}

const RepeatRequest::Record* RepeatRequest::Find(const std::string& key) const {
    for (const Record& r : _records)
        if (r.key == key) return &r;
    return nullptr;
}

void RepeatRequest::Add(const std::string& key, float sec, float inc) {
    // Adding a known key again keeps its record, with the delay it has grown to.
    if (FindRecord(key)) return;
    Record r;
    r.key = key;
    r.sec = r.defSec = sec;
    r.inc = inc;
    _records.push_back(std::move(r));
}

bool RepeatRequest::IsWork(const std::string& key) const {
    const Record* r = Find(key);
    return r && r->work;
}

void RepeatRequest::Repeat(const std::string& key, bool noRestart, std::function<void()> callback) {
    Record* r = FindRecord(key);
    if (!r) return;
    // With noRestart a pending record keeps its end time and callback; without it the wait starts
    // afresh and the delay grows once more.
    if (noRestart && r->work) return;
    engine::Log::Info("ADS! Repeat ", key, " time: ", r->sec);
    r->IncTime();
    r->work = true;
    r->callback = std::move(callback);
    if (!_work) _corout = StartRoutine(Check());
}

void RepeatRequest::Stop(const std::string& key) {
    Record* r = FindRecord(key);
    if (!r) return;
    r->callback = nullptr;
    r->sec = r->defSec;
    r->work = false;
    engine::Log::Info("ADS! Stop ", key);
}

engine::Routine RepeatRequest::Check() {
    _work = true;
    for (;;) {
        co_await engine::Seconds{1};
        bool anyWork = false;
        // By index: a callback may add records.
        for (size_t i = 0; i < _records.size(); ++i) {
            if (_records[i].work && _records[i].endTime <= engine::Time::UtcNow()) {
                // Cleared before the call, so that a callback which calls Repeat with noRestart
                // for its own key is not turned away as still pending.
                _records[i].work = false;
                // A copy, since the callback may replace the stored function or move the records
                // while it runs.
                std::function<void()> cb = _records[i].callback;  // it stays stored
                if (cb) cb();
            }
            if (i < _records.size() && _records[i].work) anyWork = true;
        }
        if (!anyWork) {
            engine::Log::Info("ADS! Repeat STOP");
            _work = false;
            co_return;
        }
    }
}

}  // namespace Kobbly::Ads
