#pragma once
// The ad networks' SDKs as the game's adapters reach them. The real SDKs do not exist on this
// platform; two forms stand in for them:
//
// - DesktopAdNetworks (the default): every network initialises, and every load answers
//   "no fill". Nothing is ever drawn: a child on the desktop sees only the house ads.
// - SimulatedAdNetworks (--ads-scenario FILE, and the tests): a script per network and ad
//   format (initialise or not, a fill pattern, a latency, failing shows). It draws a labelled
//   test banner and a full-screen test interstitial (see CurrentView; the render module's ad
//   overlay draws them and takes the close button's tap).
//
// Like a real SDK, both answer on a thread of their own, never inside the call: callbacks
// must hand their work to the main thread before they touch game state. The other operations
// may be called from any thread. The format is described in docs/ads-scenarios.md.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <queue>
#include <string>
#include <thread>
#include <vector>

namespace engine {

enum class AdFormat { Banner = 0, Interstitial = 1, Rewarded = 2 };

const char* AdFormatName(AdFormat f);

struct AdShowListener {
    std::function<void()> opened;
    std::function<void(const std::string& message)> failed;
    // completed: a rewarded ad was watched to its end.
    std::function<void(bool completed)> closed;
    std::function<void()> rewarded;
};

// What is on screen now, for the view that draws it.
struct AdView {
    bool banner = false;
    bool bannerTop = true;
    std::string bannerNetwork;
    bool fullScreen = false;
    AdFormat fullScreenFormat = AdFormat::Interstitial;
    std::string fullScreenNetwork;
};

class AdNetworks {
public:
    virtual ~AdNetworks() = default;
    using InitDone = std::function<void(bool ok, const std::string& message)>;
    using LoadDone = std::function<void(bool ok, const std::string& error)>;

    virtual void Initialize(const std::string& network, InitDone done) = 0;
    virtual bool IsInitialized(const std::string& network) const = 0;
    // Loads one ad of the format for the unit (ad unit id or placement name).
    virtual void Load(const std::string& network, AdFormat format, const std::string& unit, LoadDone done) = 0;
    virtual bool IsLoaded(const std::string& network, AdFormat format, const std::string& unit) const = 0;
    // Shows a loaded interstitial or rewarded ad; false (and no callback) when none is loaded.
    virtual bool Show(const std::string& network, AdFormat format, const std::string& unit, AdShowListener listener) = 0;
    // Shows or hides the network's loaded banner, at the top or bottom centre of the screen.
    virtual void SetBannerVisible(const std::string& network, bool visible, bool top) = 0;
    virtual AdView CurrentView() const = 0;
    // The close button of the full-screen ad was tapped.
    virtual void CloseFullScreen() = 0;
};

// One network's script.
struct AdFormatScript {
    std::vector<bool> fill{false};  // one entry per request; after the end the last repeats
    bool cycle = false;              // start the pattern again instead
    double latency = 0.05;           // seconds before the answer
    bool showFails = false;
    std::optional<double> autoClose;  // a shown ad closes by itself after this many seconds
    bool rewardCompletes = true;
    std::string error = "no fill";
};
struct AdNetworkScript {
    bool init = true;
    double initLatency = 0.05;
    AdFormatScript formats[3];
};
struct AdScenario {
    std::map<std::string, AdNetworkScript> networks;
    // A network the scenario does not name behaves like the desktop form.
    AdNetworkScript fallback;
    bool drawn = true;

    // Parses the scenario's JSON; nothing (and error filled) when it is not one.
    static std::optional<AdScenario> Parse(const std::string& json, std::string& error);
    static std::optional<AdScenario> LoadFile(const std::string& path, std::string& error);
};

class SimulatedAdNetworks : public AdNetworks {
public:
    explicit SimulatedAdNetworks(AdScenario scenario);
    ~SimulatedAdNetworks() override;

    void Initialize(const std::string& network, InitDone done) override;
    bool IsInitialized(const std::string& network) const override;
    void Load(const std::string& network, AdFormat format, const std::string& unit, LoadDone done) override;
    bool IsLoaded(const std::string& network, AdFormat format, const std::string& unit) const override;
    bool Show(const std::string& network, AdFormat format, const std::string& unit, AdShowListener listener) override;
    void SetBannerVisible(const std::string& network, bool visible, bool top) override;
    AdView CurrentView() const override;
    void CloseFullScreen() override;

    // How many loads of the format the network has been asked for (tests).
    int LoadCount(const std::string& network, AdFormat format) const;
    // Waits until no answer is pending (tests); false when that took longer than the limit.
    bool WaitIdle(double limitSeconds = 5) const;

private:
    using SteadyTime = std::chrono::steady_clock::time_point;
    struct Job {
        SteadyTime due;
        uint64_t order;
        std::function<void()> work;
        bool operator>(const Job& o) const { return due != o.due ? due > o.due : order > o.order; }
    };
    struct NetState {
        bool initialized = false;
        int requests[3] = {0, 0, 0};
        bool loaded[3] = {false, false, false};
        bool bannerVisible = false;
        bool bannerTop = true;
    };

    const AdNetworkScript& Script(const std::string& network) const;
    void Post(double delaySeconds, std::function<void()> work);
    void CloseLocked(std::unique_lock<std::mutex>& lock);
    void Worker();

    AdScenario _scenario;
    mutable std::mutex _mutex;
    mutable std::condition_variable _wake;
    mutable std::condition_variable _idle;
    std::priority_queue<Job, std::vector<Job>, std::greater<Job>> _jobs;
    uint64_t _nextOrder = 0;
    int _running = 0;
    bool _stop = false;
    std::map<std::string, NetState> _nets;
    std::optional<AdView> _full;  // the full-screen ad being shown
    AdShowListener _fullListener;
    uint64_t _fullId = 0;
    std::thread _thread;
};

// The default: initialises, never fills, draws nothing.
class DesktopAdNetworks final : public SimulatedAdNetworks {
public:
    DesktopAdNetworks();
};

}  // namespace engine
