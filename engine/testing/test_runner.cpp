/*
 * Builds a fresh engine around a hand-driven clock and a private temporary folder, and tears both
 * down again at the end. The engine, clock, resource store, data folder and preferences set here
 * are shared by the whole process, so two runners alive at once would disturb each other. Time
 * moves through Frame, which the other stepping methods call.
 */
#include "engine/testing/test_runner.h"

#include <unistd.h>

#include <atomic>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/data.h"
#include "engine/data/paths.h"
#include "engine/data/preferences.h"
#include "engine/data/resource_store.h"

namespace engine {

TestRunner::TestRunner() : TestRunner(Options{}) {}

TestRunner::TestRunner(Options options) : _options(std::move(options)) {
    static std::atomic<int> counter{0};
    Engine::Reset();
    Time::SetClock(&_clock);
    Time::Prime();
    ResourceStore::Reset();
    InstallDataServices();
    if (!_options.resourcesRoot.empty()) ResourceStore::SetRoot(_options.resourcesRoot);
    // The process id separates programs running side by side, the counter separates runners within
    // one program.
    _dataDir = std::filesystem::temp_directory_path() /
               ("constructor-test-" + std::to_string(getpid()) + "-" +
                std::to_string(counter++));
    std::error_code ec;
    std::filesystem::remove_all(_dataDir, ec);
    Paths::SetDataDir(_dataDir);
    if (_options.preferences) Preferences::Open(_dataDir / Preferences::kFileName);
}

TestRunner::~TestRunner() {
    Engine::Reset();
    // Closed before the folder that holds its file is removed.
    Preferences::Close();
    ResourceStore::Reset();
    Time::SetClock(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(_dataDir, ec);
}

void TestRunner::Start(const std::string& firstScene) { Engine::Start(firstScene); }

void TestRunner::Frame(float dt) {
    _clock.Advance(dt);
    Engine::Frame();
}

void TestRunner::Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) Frame(dt);
}

void TestRunner::RunFor(float seconds, float dt) {
    // The tiny allowance keeps rounding in the summed frame times from costing an extra frame.
    double end = _clock.RealSeconds() + seconds - 1e-9;
    while (_clock.RealSeconds() < end) Frame(dt);
}

void TestRunner::ReopenPreferences() {
    Preferences::Close();
    Preferences::Open(_dataDir / Preferences::kFileName);
}

}  // namespace engine
