#pragma once
// Drives the engine by hand for tests and benchmarks: a test clock, a temporary data folder
// with its own preferences database, and frames stepped with a chosen frame time.

#include <filesystem>
#include <string>

#include "engine/core/time.h"

namespace engine {

class TestRunner {
public:
    struct Options {
        bool preferences = true;               // open a fresh preferences database
        std::filesystem::path resourcesRoot;  // empty: only mounted resources
    };
    TestRunner();
    explicit TestRunner(Options options);
    ~TestRunner();
    TestRunner(const TestRunner&) = delete;
    TestRunner& operator=(const TestRunner&) = delete;

    // Runs Engine::Start with the first scene (loaded by the next frame).
    void Start(const std::string& firstScene);
    // Moves the clock by dt, then runs one frame.
    void Frame(float dt = 1.0f / 60.0f);
    void Frames(int n, float dt = 1.0f / 60.0f);
    // Runs frames of dt until at least `seconds` of clock time have passed.
    void RunFor(float seconds, float dt = 1.0f / 60.0f);

    TestClock& Clock() { return _clock; }
    const std::filesystem::path& DataDir() const { return _dataDir; }
    // Closes and reopens the preferences database (a restart of the program).
    void ReopenPreferences();

private:
    TestClock _clock;
    std::filesystem::path _dataDir;
    Options _options;
};

}  // namespace engine
