/*
 * Plays back scripted ad networks: a JSON scenario says how each network answers, and a simulator
 * gives those answers after a delay. LoadFile reads the text and Parse checks it strictly, network
 * by network and format by format, into plain script structs. The simulator decides most outcomes
 * during the call, then posts a timed job; one worker thread runs the jobs in order of due time
 * and invokes the callbacks. The mutex guards the job queue, the per-network state and the
 * full-screen ad, and is released before a callback runs.
 */
#include "engine/platform/ad_network.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace engine {

const char* AdFormatName(AdFormat f) {
    switch (f) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
    }
    return "?";
}

// --- the scenario ----------------------------------------------------------------------------

namespace {

using json = nlohmann::json;

// A missing key is no error and leaves out untouched, so the script's default stays. Both limits,
// 0 and 600, are accepted.
bool ReadSeconds(const json& j, const char* key, double& out, std::string& error, const std::string& where) {
    if (!j.contains(key)) return true;
    const json& v = j.at(key);
    if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 600) {
        error = where + "." + key + ": expected seconds from 0 to 600";
        return false;
    }
    out = v.get<double>();
    return true;
}

// Fills f member by member, so after a failure it may be half written; Parse then gives up the
// whole scenario. Members that are absent keep their defaults.
bool ReadFormat(const json& j, AdFormatScript& f, std::string& error, const std::string& where) {
    if (!j.is_object()) {
        error = where + ": expected an object";
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        // A misspelt member is reported instead of being silently ignored. A new member must be
        // added to this list as well as read below.
        static const char* kKnown[] = {"fill", "then", "latency", "showFails", "autoClose", "rewardCompletes", "error"};
        bool known = false;
        for (const char* k : kKnown) known = known || it.key() == k;
        if (!known) {
            error = where + ": unknown member '" + it.key() + "'";
            return false;
        }
    }
    if (j.contains("fill")) {
        const json& fill = j.at("fill");
        std::vector<std::string> words;
        if (fill.is_string()) {
            // "fail, fail, ok"
            std::stringstream s(fill.get<std::string>());
            std::string w;
            while (std::getline(s, w, ',')) {
                // Trims blanks around each word: " fail" has a = 1 and b = 4, which gives the 4
                // characters "fail". Items that are blank are skipped, so "fail, , ok" counts as
                // two entries.
                size_t a = w.find_first_not_of(" \t"), b = w.find_last_not_of(" \t");
                if (a != std::string::npos) words.push_back(w.substr(a, b - a + 1));
            }
        } else if (fill.is_array()) {
            for (const json& w : fill) {
                if (!w.is_string()) {
                    error = where + ".fill: expected \"ok\" or \"fail\" entries";
                    return false;
                }
                words.push_back(w.get<std::string>());
            }
        } else {
            error = where + ".fill: expected a list or a text such as \"fail, fail, ok\"";
            return false;
        }
        // An empty pattern is refused because Load picks its answer by position in it.
        if (words.empty() || words.size() > 1000) {
            error = where + ".fill: expected 1 to 1000 entries";
            return false;
        }
        // The default pattern already holds one failing entry, which would otherwise come before
        // the scenario's own.
        f.fill.clear();
        for (const std::string& w : words) {
            if (w != "ok" && w != "fail") {
                error = where + ".fill: '" + w + "' is neither \"ok\" nor \"fail\"";
                return false;
            }
            f.fill.push_back(w == "ok");
        }
    }
    if (j.contains("then")) {
        const json& t = j.at("then");
        if (!t.is_string() || (t != "repeat-last" && t != "cycle")) {
            error = where + ".then: expected \"repeat-last\" or \"cycle\"";
            return false;
        }
        f.cycle = t == "cycle";
    }
    if (!ReadSeconds(j, "latency", f.latency, error, where)) return false;
    if (j.contains("autoClose")) {
        // Read into a local first: autoClose is optional, and setting it without the key would
        // make shown ads close by themselves. A value of 0 is valid and closes the ad right after
        // it opens.
        double s = 0;
        if (!ReadSeconds(j, "autoClose", s, error, where)) return false;
        f.autoClose = s;
    }
    for (auto [key, out] : {std::pair{"showFails", &f.showFails}, std::pair{"rewardCompletes", &f.rewardCompletes}}) {
        if (!j.contains(key)) continue;
        if (!j.at(key).is_boolean()) {
            error = where + "." + key + ": expected true or false";
            return false;
        }
        *out = j.at(key).get<bool>();
    }
    if (j.contains("error")) {
        if (!j.at("error").is_string()) {
            error = where + ".error: expected a text";
            return false;
        }
        f.error = j.at("error").get<std::string>();
    }
    return true;
}

bool ReadNetwork(const json& j, AdNetworkScript& n, std::string& error, const std::string& where) {
    if (!j.is_object()) {
        error = where + ": expected an object";
        return false;
    }
    static const std::pair<const char*, AdFormat> kFormats[] = {
        {"banner", AdFormat::Banner}, {"interstitial", AdFormat::Interstitial}, {"rewarded", AdFormat::Rewarded}};
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k == "init") {
            if (!it->is_string() || (*it != "ok" && *it != "fail")) {
                error = where + ".init: expected \"ok\" or \"fail\"";
                return false;
            }
            n.init = *it == "ok";
        } else if (k == "initLatency") {
            // ReadSeconds looks the key up itself, so it gets the whole network object and not the
            // current member.
            if (!ReadSeconds(j, "initLatency", n.initLatency, error, where)) return false;
        } else {
            bool found = false;
            for (auto& [name, format] : kFormats)
                if (k == name) {
                    found = true;
                    if (!ReadFormat(*it, n.formats[int(format)], error, where + "." + k)) return false;
                }
            if (!found) {
                error = where + ": unknown member '" + k + "'";
                return false;
            }
        }
    }
    return true;
}

}  // namespace

std::optional<AdScenario> AdScenario::Parse(const std::string& text, std::string& error) {
    // With exceptions turned off, malformed text yields a discarded value, which the next line
    // turns into an ordinary error.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    AdScenario s;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "networks") {
            if (!it->is_object()) {
                error = "networks: expected an object";
                return std::nullopt;
            }
            for (auto n = it->begin(); n != it->end(); ++n) {
                AdNetworkScript script;
                if (!ReadNetwork(*n, script, error, "networks." + n.key())) return std::nullopt;
                // Stored only once the whole network has been read without error.
                s.networks[n.key()] = script;
            }
        } else if (it.key() == "comment") {
        } else {
            error = "unknown member '" + it.key() + "'";
            return std::nullopt;
        }
    }
    return s;
}

std::optional<AdScenario> AdScenario::LoadFile(const std::string& path, std::string& error) {
    std::error_code ec;
    // The error_code overload does not throw. A status that cannot be determined is not a regular
    // file either, so it ends in the second error below.
    const auto type = std::filesystem::status(path, ec).type();
    if (type == std::filesystem::file_type::not_found) {
        error = path + " does not exist";
        return std::nullopt;
    }
    if (type != std::filesystem::file_type::regular) {
        error = path + " is not a plain file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::string text;
    char buf[4096];
    // The last, short block makes read fail but still leaves bytes to take. A file of 5000 bytes
    // gives 4096, then 904 with a failed read, then 0, which ends the loop.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<size_t>(in.gcount()));
        // Checked after each block, so an oversized file is given up at most one buffer past the
        // limit. Exactly 1 MiB still passes.
        if (text.size() > (1u << 20)) {
            error = path + " is larger than 1 MiB";
            return std::nullopt;
        }
    }
    auto s = Parse(text, error);
    if (!s) error = path + ": " + error;
    return s;
}

// --- the simulator ---------------------------------------------------------------------------

SimulatedAdNetworks::SimulatedAdNetworks(AdScenario scenario) : _scenario(std::move(scenario)) {
    // The worker starts in the constructor's body, when the members it uses have been built.
    _thread = std::thread([this] { Worker(); });
}

SimulatedAdNetworks::~SimulatedAdNetworks() {
    {
        std::lock_guard lock(_mutex);
        // Set under the lock so that the worker cannot miss it between testing _stop and going to
        // sleep. Jobs still queued are dropped and their callbacks never run. Destroying the
        // object from inside a callback would make the worker join itself.
        _stop = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
}

// The reference points into _scenario, which is not changed after construction, so it stays valid
// for the object's lifetime.
const AdNetworkScript& SimulatedAdNetworks::Script(const std::string& network) const {
    auto it = _scenario.networks.find(network);
    return it != _scenario.networks.end() ? it->second : _scenario.fallback;
}

void SimulatedAdNetworks::Post(double delaySeconds, std::function<void()> work) {
    // Under _mutex.
    auto due = std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(delaySeconds));
    // The running number breaks ties: jobs due at the same moment run in the order they were
    // posted. Show relies on this to have opened arrive before closed.
    _jobs.push(Job{due, _nextOrder++, std::move(work)});
    // The new job may be due earlier than the one the worker is sleeping towards, so it has to
    // look again.
    _wake.notify_all();
}

void SimulatedAdNetworks::Worker() {
    std::unique_lock lock(_mutex);
    for (;;) {
        if (_stop) return;
        if (_jobs.empty()) {
            // Reached only after _running has gone down again, so a WaitIdle caller woken here
            // finds its condition true.
            _idle.notify_all();
            _wake.wait(lock);
            continue;
        }
        auto due = _jobs.top().due;
        if (std::chrono::steady_clock::now() < due) {
            // Wakes early for a new job or for shutdown; the loop then starts over and picks the
            // earliest job afresh.
            _wake.wait_until(lock, due);
            continue;
        }
        // Copied, since top() gives only const access, and taken out before the lock is released
        // because other threads may change the queue meanwhile.
        std::function<void()> work = _jobs.top().work;
        _jobs.pop();
        // Without this count WaitIdle would report idle while the last callback is still running,
        // as its job has already left the queue.
        ++_running;
        // Callbacks may call Load or Show, which take this non-recursive mutex themselves.
        lock.unlock();
        // The SDK's own thread: the callbacks run here, outside the lock.
        work();
        lock.lock();
        --_running;
    }
}

// Returns the condition's value when the time is up. Called from a callback it can only time out,
// because that callback itself counts as running.
bool SimulatedAdNetworks::WaitIdle(double limitSeconds) const {
    std::unique_lock lock(_mutex);
    return _idle.wait_for(lock, std::chrono::duration<double>(limitSeconds),
                          [this] { return _jobs.empty() && _running == 0; });
}

void SimulatedAdNetworks::Initialize(const std::string& network, InitDone done) {
    std::lock_guard lock(_mutex);
    const AdNetworkScript& s = Script(network);
    const bool ok = s.init;
    Post(s.initLatency, [this, network, ok, done = std::move(done)] {
        {
            std::lock_guard l(_mutex);
            // Set before done is called, so that IsInitialized already answers true inside the
            // callback.
            if (ok) _nets[network].initialized = true;
        }
        if (done) done(ok, ok ? "" : "initialisation failed (scenario)");
    });
}

bool SimulatedAdNetworks::IsInitialized(const std::string& network) const {
    std::lock_guard lock(_mutex);
    auto it = _nets.find(network);
    return it != _nets.end() && it->second.initialized;
}

void SimulatedAdNetworks::Load(const std::string& network, AdFormat format, const std::string&, LoadDone done) {
    std::lock_guard lock(_mutex);
    const AdFormatScript& f = Script(network).formats[int(format)];
    NetState& n = _nets[network];
    // Requests are numbered when they are made, not when they are answered, so overlapping loads
    // still follow the pattern in call order.
    const int i = n.requests[int(format)]++;
    const size_t len = f.fill.size();
    // With fill fail, fail, ok the first three requests get just that. The fourth has i = 3:
    // repeating the last entry uses min(3, 2) = 2, ok, while cycling uses 3 % 3 = 0, fail.
    const bool ok = len == 0 ? false : f.cycle ? f.fill[static_cast<size_t>(i) % len] : f.fill[std::min<size_t>(i, len - 1)];
    // Like the real SDKs, a load asked for while the initialisation is still running waits
    // for it; only a network whose initialisation fails refuses it.
    const bool initialized = n.initialized || Script(network).init;
    const std::string error = f.error;
    // Adding the initialisation's delay puts the answer behind an Initialize called just before.
    // With the default values that one is due after 0.05 s and this load after 0.1 s.
    const double latency = n.initialized ? f.latency : f.latency + Script(network).initLatency;
    Post(latency, [this, network, format, ok, initialized, error, done = std::move(done)] {
        {
            std::lock_guard l(_mutex);
            // For a full-screen format, a failed load also discards an ad that an earlier load had
            // brought in.
            NetState& st = _nets[network];
            // A banner stays loaded until a new one arrives; a full-screen ad is used up by its show.
            if (ok && initialized) st.loaded[int(format)] = true;
            else if (format != AdFormat::Banner) st.loaded[int(format)] = false;
        }
        if (done) done(ok && initialized, !initialized ? "not initialised" : ok ? "" : error);
    });
}

// The unit is ignored: loaded ads are tracked per network and format, so units of the same format
// share one slot.
bool SimulatedAdNetworks::IsLoaded(const std::string& network, AdFormat format, const std::string&) const {
    std::lock_guard lock(_mutex);
    auto it = _nets.find(network);
    return it != _nets.end() && it->second.loaded[int(format)];
}

int SimulatedAdNetworks::LoadCount(const std::string& network, AdFormat format) const {
    std::lock_guard lock(_mutex);
    auto it = _nets.find(network);
    return it != _nets.end() ? it->second.requests[int(format)] : 0;
}

bool SimulatedAdNetworks::Show(const std::string& network, AdFormat format, const std::string&, AdShowListener listener) {
    std::unique_lock lock(_mutex);
    if (format == AdFormat::Banner) return false;
    NetState& n = _nets[network];
    // Only one full-screen ad can be up at a time, across all networks.
    if (!n.loaded[int(format)] || _full) return false;
    // Used up before showFails is looked at, so a show that fails costs the ad too and a new load
    // is needed.
    n.loaded[int(format)] = false;
    const AdFormatScript& f = Script(network).formats[int(format)];
    if (f.showFails) {
        Post(0, [listener] {
            if (listener.failed) listener.failed("show failed (scenario)");
        });
        return true;
    }
    AdView v;
    v.fullScreen = true;
    v.fullScreenFormat = format;
    v.fullScreenNetwork = network;
    _full = v;
    _fullListener = listener;
    // Ties the timer below to this very ad. If ad 1 is closed by hand and ad 2 opened before ad
    // 1's timer fires, _fullId is 2, the timer holds 1, and ad 2 stays open.
    const uint64_t id = ++_fullId;
    Post(0, [listener] {
        if (listener.opened) listener.opened();
    });
    if (f.autoClose) {
        Post(*f.autoClose, [this, id] {
            std::unique_lock l(_mutex);
            if (_full && _fullId == id) CloseLocked(l);
        });
    }
    return true;
}

void SimulatedAdNetworks::CloseFullScreen() {
    std::unique_lock lock(_mutex);
    // A second tap finds _full empty and does nothing, so closed is reported once per ad.
    if (_full) CloseLocked(lock);
}

// The caller must hold the lock and have checked that _full is set; the lock parameter itself is
// not used.
void SimulatedAdNetworks::CloseLocked(std::unique_lock<std::mutex>&) {
    const AdFormat format = _full->fullScreenFormat;
    // Has to be worked out before _full is reset, as the format and network are read from it.
    const bool completed = format == AdFormat::Rewarded && Script(_full->fullScreenNetwork).formats[int(format)].rewardCompletes;
    AdShowListener listener = std::move(_fullListener);
    _fullListener = {};
    _full.reset();
    // Both calls share one job, so a reward is always delivered before closed.
    Post(0, [listener, completed] {
        if (completed && listener.rewarded) listener.rewarded();
        if (listener.closed) listener.closed(completed);
    });
}

void SimulatedAdNetworks::SetBannerVisible(const std::string& network, bool visible, bool top) {
    std::lock_guard lock(_mutex);
    NetState& n = _nets[network];
    // Asking for a banner that has not loaded yet is not remembered; the call must be repeated
    // once the load has succeeded.
    n.bannerVisible = visible && n.loaded[int(AdFormat::Banner)];
    n.bannerTop = top;
}

AdView SimulatedAdNetworks::CurrentView() const {
    std::lock_guard lock(_mutex);
    AdView v;
    if (!_scenario.drawn) return v;
    // Copies the whole view, so it must come before the loop, which adds the banner fields to it.
    if (_full) v = *_full;
    // Only one banner is reported: the map is sorted, so of several visible ones the network whose
    // name comes first wins.
    for (auto& [name, n] : _nets)
        if (n.bannerVisible) {
            v.banner = true;
            v.bannerTop = n.bannerTop;
            v.bannerNetwork = name;
            break;
        }
    return v;
}

// An empty scenario names no network, so each gets the fallback script: initialisation succeeds
// and the single fill entry, false, repeats for every load. As nothing is ever loaded, Show
// returns false and no banner becomes visible.
DesktopAdNetworks::DesktopAdNetworks() : SimulatedAdNetworks(AdScenario{}) {}

}  // namespace engine
