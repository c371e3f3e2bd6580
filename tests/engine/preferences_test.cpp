#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "engine/core/log.h"
#include "engine/data/preferences.h"
#include "engine/testing/test_runner.h"

using namespace engine;

namespace {

TEST(Preferences, ValuesSurviveReopeningWithTheirTypes) {
    TestRunner runner;
    Preferences::SetInt("soundState", 0);
    Preferences::SetFloat("volume", 0.35f);
    Preferences::SetString("p_Cars", R"({"_carsInfo":[]})");
    Preferences::SetString("empty", "");
    Preferences::SetInt("gone", 1);
    Preferences::DeleteKey("gone");
    runner.ReopenPreferences();
    EXPECT_TRUE(Preferences::HasKey("soundState"));
    EXPECT_EQ(Preferences::GetInt("soundState", 1), 0);
    EXPECT_FLOAT_EQ(Preferences::GetFloat("volume"), 0.35f);
    EXPECT_EQ(Preferences::GetString("p_Cars"), R"({"_carsInfo":[]})");
    EXPECT_TRUE(Preferences::HasKey("empty"));
    EXPECT_FALSE(Preferences::HasKey("gone"));
    EXPECT_EQ(Preferences::GetInt("missing", 7), 7);
    // A key read as another type gives the default, as a fresh key would.
    EXPECT_EQ(Preferences::GetInt("p_Cars", -1), -1);
    Preferences::SetString("soundState", "now a text");
    EXPECT_EQ(Preferences::GetInt("soundState", 5), 5);
}

TEST(Preferences, ADamagedDatabaseIsMovedAsideAndAFreshOneStarts) {
    TestRunner runner(TestRunner::Options{.preferences = false, .resourcesRoot = {}});
    auto file = runner.DataDir() / Preferences::kFileName;
    std::ofstream(file) << "this is not a database, just some bytes that are long enough "
                           "to look like a header of something";
    LogCapture log;
    EXPECT_TRUE(Preferences::Open(file));
    EXPECT_TRUE(log.Contains("damaged"));
    bool aside = false;
    for (auto& e : std::filesystem::directory_iterator(runner.DataDir()))
        aside |= e.path().filename().string().find(".damaged-") != std::string::npos;
    EXPECT_TRUE(aside);
    Preferences::SetInt("k", 3);
    runner.ReopenPreferences();
    EXPECT_EQ(Preferences::GetInt("k"), 3);
}

TEST(Preferences, AKilledWriterLeavesEveryCommittedValueReadable) {
    TestRunner runner(TestRunner::Options{.preferences = false, .resourcesRoot = {}});
    auto file = runner.DataDir() / Preferences::kFileName;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        Log::SetStderr(false);
        Preferences::Open(file);
        for (int i = 0;; ++i) {
            Preferences::SetInt("k" + std::to_string(i), i);
            Preferences::SetString("cars", std::string(200, 'a' + i % 26) + std::to_string(i));
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
        }
    }
    close(fds[1]);
    int last = -1, got;
    while (last < 150 && read(fds[0], &got, sizeof got) == sizeof got) last = got;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(last, 150);

    LogCapture log;
    ASSERT_TRUE(Preferences::Open(file));
    EXPECT_FALSE(log.Contains("damaged"));
    for (int i = 0; i <= last; ++i) ASSERT_EQ(Preferences::GetInt("k" + std::to_string(i), -1), i);
    // Nothing half-written: the text is some complete value at least as new as reported.
    std::string cars = Preferences::GetString("cars");
    int n = std::stoi(cars.substr(200));
    EXPECT_GE(n, last);
    EXPECT_EQ(cars.substr(0, 200), std::string(200, 'a' + n % 26));
    // The values after the last reported one form an unbroken run (each write is atomic).
    int j = last + 1;
    while (Preferences::HasKey("k" + std::to_string(j))) ++j;
    EXPECT_FALSE(Preferences::HasKey("k" + std::to_string(j + 1)));
}

}  // namespace
