/*
 * Checks random ranges and seeding, float helpers, and how log lines are routed. The log tests
 * send lines of different levels through process-wide settings, then search the file, the
 * in-process capture or the captured stderr for them. Filter, file and stderr switch outlive a
 * test, so each log test sets what it needs and puts the filter back to Info.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/random.h"

using namespace engine;

namespace {

TEST(Random, RangesAndSeeds) {
    Random::Seed(7);
    std::set<int> ints;
    // Integer ranges leave out the upper bound, so only 1, 2 and 3 may come up; 2000 draws make
    // missing one of them practically impossible.
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(1, 4);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 4);
        ints.insert(v);
    }
    EXPECT_EQ(ints.size(), 3u);
    EXPECT_EQ(Random::Range(11, 11), 11);  // empty range: the lower bound
    bool sawLow = false, sawHigh = false;
    // Each end band is a thousandth of the range, so even draws would land about 200 times in
    // each.
    for (int i = 0; i < 200000; ++i) {
        float f = Random::Range(0.0f, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        sawLow |= f < 1e-3f;
        sawHigh |= f > 1 - 1e-3f;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    Random::Seed(99);
    int a = Random::Range(0, 1000000);
    Random::Seed(99);
    EXPECT_EQ(Random::Range(0, 1000000), a);
}

TEST(Math, RoundHalfToEvenRepeatAndApproximately) {
    EXPECT_EQ(Mathf::RoundToInt(1.5f), 2);
    // The telling tie: rounding halves up would give 3 here, while 1.5 and 3.5 come out the same
    // either way.
    EXPECT_EQ(Mathf::RoundToInt(2.5f), 2);
    EXPECT_EQ(Mathf::RoundToInt(3.5f), 4);
    EXPECT_FLOAT_EQ(Mathf::Repeat(370, 360), 10);
    EXPECT_FLOAT_EQ(Mathf::Repeat(-10, 360), 350);
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
    // The tolerance grows with the operands: these two floats are distinct, yet count as equal,
    // while 1e-30 still differs from zero.
    EXPECT_TRUE(Mathf::Approximately(1000.0f, 1000.0001f));
}

TEST(Log, FilterGovernsTheFileButNotTheCapture) {
    const std::string path = ::testing::TempDir() + "/filter_test.log";
    std::remove(path.c_str());
    {
        LogCapture cap;
        Log::SetStderr(false);
        Log::OpenFile(path);
        Log::SetFilter(LogLevel::Exception);
        Log::Info("dropped");
        // Exception ranks above Error, so even this line stays out of the file.
        Log::Error("dropped too");
        Log::Exception("kept ", 1);
        Log::SetFilter(LogLevel::Info);
        Log::CloseFile();
        // The in-process capture sees every line, whatever the filter.
        EXPECT_TRUE(cap.Contains("dropped"));
        EXPECT_TRUE(cap.Contains("kept 1"));
    }
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.find("dropped"), std::string::npos);
    EXPECT_NE(all.find("kept 1"), std::string::npos);
    LogLevel l{};
    EXPECT_TRUE(Log::ParseLevel("error", l));
    EXPECT_EQ(l, LogLevel::Error);
    EXPECT_FALSE(Log::ParseLevel("loud", l));
}

// A start keeps the terminal to warnings and up while the file takes every line; the filter
// set after start-up then governs both.
TEST(Log, TerminalFilterNarrowsTheTerminalAloneUntilTheNextFilter) {
    const std::string path = ::testing::TempDir() + "/terminal_filter_test.log";
    std::remove(path.c_str());
    Log::SetStderr(true);
    Log::OpenFile(path);
    Log::SetFilter(LogLevel::Info);
    // Must follow SetFilter, which sets the terminal's level as well.
    Log::SetTerminalFilter(LogLevel::Warning);
    ::testing::internal::CaptureStderr();
    Log::Info("start-up detail");
    Log::Warning("start-up warning");
    Log::SetFilter(LogLevel::Error);
    // Would pass the terminal's earlier Warning level, so its absence there shows that SetFilter
    // replaced it.
    Log::Warning("later warning");
    Log::Error("later error");
    const std::string terminal = ::testing::internal::GetCapturedStderr();
    Log::SetFilter(LogLevel::Info);
    Log::CloseFile();
    Log::SetStderr(false);
    std::ifstream in(path);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Case {
        const char* line;
        bool onTerminal, inFile;
    } cases[] = {{"start-up detail", false, true},
                 {"start-up warning", true, true},
                 {"later warning", false, false},
                 {"later error", true, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(terminal.find(c.line) != std::string::npos, c.onTerminal) << c.line << "\n" << terminal;
        EXPECT_EQ(file.find(c.line) != std::string::npos, c.inFile) << c.line << "\n" << file;
    }
}

}  // namespace
