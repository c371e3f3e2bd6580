// The program's own answers to --version and --help, and its --pack in any case, as a parent
// or a developer at a terminal sees them.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

// The status is the raw value from waitpid, not an exit code, so compare it only after Status()
// has decoded it.
struct Outcome {
    int status = -1;
    std::string out, err;
};

class ProgramFlags : public ::testing::Test {
protected:
    void SetUp() override {
        work = fs::temp_directory_path() / ("constructor-flags-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier process with the same id would otherwise bring its old data
        // into the test.
        fs::remove_all(work);
        fs::create_directories(work);
    }
    void TearDown() override { fs::remove_all(work); }

    Outcome Run(std::vector<std::string> args, const std::vector<e2e::EnvChange>& env = {}) {
        args.insert(args.begin(), CONSTRUCTOR_PROGRAM);
        Outcome r;
        r.status = e2e::RunProgram(args, work / "out.txt", work / "err.txt", env);
        r.out = e2e::ReadFile(work / "out.txt");
        r.err = e2e::ReadFile(work / "err.txt");
        return r;
    }
    static int Status(const Outcome& r) { return WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1; }

    fs::path work;
};

TEST_F(ProgramFlags, VersionAndHelpAnswerAndStopWithoutTouchingTheDataFolder) {
    const fs::path data = work / "data";
    Outcome v = Run({"--version", "--data-dir", data.string()});
    EXPECT_EQ(Status(v), 0);
    EXPECT_EQ(v.out, std::string("constructor ") + CONSTRUCTOR_VERSION + "\n");

    Outcome h = Run({"--help", "--resources", CONSTRUCTOR_RESOURCES_DIR, "--data-dir", data.string()});
    EXPECT_EQ(Status(h), 0);
    for (const char* flag : {"--version", "--size WxH", "at most\n                        1920x1080", "--pack KEY"})
        EXPECT_NE(h.out.find(flag), std::string::npos) << flag;
    const size_t scenes = h.out.find("\nscenes: "), packs = h.out.find("\npacks:  ");
    ASSERT_NE(scenes, std::string::npos) << h.out;
    ASSERT_NE(packs, std::string::npos) << h.out;
    const std::string sceneLine = h.out.substr(scenes, h.out.find('\n', scenes + 1) - scenes);
    for (const char* s : {"PacksScene", "ItemsScene", "GameScene", "PrizeScene", "CarScene"})
        EXPECT_NE(sceneLine.find(s), std::string::npos) << s;
    EXPECT_NE(h.out.find("ships, Sights", packs), std::string::npos) << h.out.substr(packs);
    EXPECT_NE(h.out.find("(--pack matches any case)", packs), std::string::npos) << h.out.substr(packs);
    EXPECT_FALSE(fs::exists(data)) << "a question about the program leaves no data behind";

    // Without its resources the help still answers, and says why the lists are missing.
    Outcome bare = Run({"--help", "--resources", (work / "none").string()});
    EXPECT_EQ(Status(bare), 0);
    EXPECT_NE(bare.out.find("cannot be read"), std::string::npos) << bare.out;
}

// A start shows warnings and errors on the terminal and keeps every line in the log file;
// --log-level info shows the start-up's lines on the terminal too.
TEST_F(ProgramFlags, TheTerminalShowsOnlyWarningsAndErrorsWhileTheLogKeepsEveryLine) {
    const fs::path data = work / "data";
    const std::vector<std::string> common = {"--headless", "--frames", "30", "--no-external", "--size", "320x180",
                                             "--resources", CONSTRUCTOR_RESOURCES_DIR, "--data-dir", data.string()};
    Outcome quiet = Run(common);
    EXPECT_EQ(Status(quiet), 0) << quiet.err;
    EXPECT_EQ(quiet.err.find("[info]"), std::string::npos) << quiet.err;
    const std::string log = e2e::ReadFile(data / "constructor.log");
    EXPECT_NE(log.find("[info] constructor starting"), std::string::npos) << log;
    EXPECT_NE(log.find("[info] Resources from"), std::string::npos) << log;

    std::vector<std::string> args = common;
    args.insert(args.end(), {"--log-level", "info"});
    Outcome told = Run(args);
    EXPECT_EQ(Status(told), 0) << told.err;
    for (const char* line : {"[info] constructor starting", "[info] Resources from", "[info] constructor stopped cleanly"})
        EXPECT_NE(told.err.find(line), std::string::npos) << line << "\n" << told.err;
}

TEST_F(ProgramFlags, APackIsFoundInAnyCaseAndAnUnknownOneIsRefusedWithTheList) {
    const std::vector<std::string> common = {"--headless", "--frames", "30", "--no-external", "--size", "320x180",
                                             "--resources", CONSTRUCTOR_RESOURCES_DIR, "--data-dir",
                                             (work / "data").string(), "--start-scene", "ItemsScene", "--log-level", "info"};
    std::vector<std::string> args = common;
    // The listed key is "Sights", so this differs from it in case alone.
    args.insert(args.end(), {"--pack", "SIGHTS"});
    Outcome found = Run(args);
    EXPECT_EQ(Status(found), 0) << found.err;
    EXPECT_NE(found.err.find("stopped cleanly"), std::string::npos) << found.err;

    args = common;
    // One letter short of "Sights": a partial key must not be taken as a match.
    args.insert(args.end(), {"--pack", "sight"});
    Outcome unknown = Run(args);
    EXPECT_EQ(Status(unknown), 2);
    EXPECT_NE(unknown.err.find("there is no pack 'sight'; the packs are: ships, Sights"), std::string::npos)
        << unknown.err;
}

// One copy per data folder: a second start, off screen or in a window, finds the first
// running, says so and stops (3 off screen, so no script takes the skipped run for a pass;
// 0 in a window, whose copy was asked to come forward). Killed, the first leaves no lock.
TEST_F(ProgramFlags, ASecondCopyOnTheSameDataFolderStops) {
    const fs::path data = work / "data";
    const std::vector<std::string> common = {"--no-external", "--size", "320x180", "--resources",
                                             CONSTRUCTOR_RESOURCES_DIR, "--data-dir", data.string()};
    std::vector<std::string> first = {CONSTRUCTOR_PROGRAM, "--headless", "--frames", "100000000"};
    first.insert(first.end(), common.begin(), common.end());
    const pid_t running = e2e::StartProgram(first, work / "first.txt", work / "first.txt");
    // Until the first copy holds its lock.
    for (int i = 0; i < 3000; ++i) {
        const int fd = ::open((data / "constructor.lock").c_str(), O_RDWR | O_CLOEXEC);
        const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0) ::close(fd);
        if (held) break;
        usleep(10000);
    }
    std::vector<std::string> headless = {"--headless", "--frames", "30", "--log-level", "info"};
    headless.insert(headless.end(), common.begin(), common.end());
    Outcome second = Run(headless);
    EXPECT_EQ(Status(second), 3) << second.err;
    EXPECT_NE(second.err.find("[error] constructor is already running with the data folder"), std::string::npos)
        << second.err;
    // In a window: stopped before any display is looked for.
    std::vector<std::string> windowed = {"--frames", "30"};
    windowed.insert(windowed.end(), common.begin(), common.end());
    Outcome inWindow = Run(windowed, {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}});
    EXPECT_EQ(Status(inWindow), 0) << inWindow.err;
    EXPECT_NE(inWindow.err.find("already running"), std::string::npos) << inWindow.err;
    EXPECT_EQ(e2e::ReadFile(data / "constructor.log").find("already running"), std::string::npos);
    // A tool that opens no window works beside the running copy.
    Outcome tool = Run({"--add-picture", (work / "none.svg").string(), "--data-dir", data.string()},
                       {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}});
    EXPECT_EQ(tool.err.find("already running"), std::string::npos) << tool.err;
    EXPECT_NE(tool.out.find("none.svg"), std::string::npos) << tool.out << tool.err;

    kill(running, SIGKILL);
    waitpid(running, nullptr, 0);
    Outcome after = Run(headless);
    EXPECT_EQ(Status(after), 0) << after.err;
    EXPECT_NE(after.err.find("stopped cleanly"), std::string::npos) << after.err;
}

// Asked for a window where there is no display, the program does not run unseen.
TEST_F(ProgramFlags, NoDisplayWithoutHeadlessEndsTheRunAtOnce) {
    const std::vector<std::string> args = {"--frames", "30", "--no-external", "--resources", CONSTRUCTOR_RESOURCES_DIR,
                                           "--data-dir", (work / "data").string()};
    for (const char* driver : {"offscreen", "dummy", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(driver ? driver : "no driver named");
        Outcome r = Run(args, {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", driver}});
        EXPECT_EQ(Status(r), 1) << r.err;
        EXPECT_NE(r.err.find("no display found (DISPLAY and WAYLAND_DISPLAY are unset or unreachable); use "
                             "--headless to draw off screen"),
                  std::string::npos)
            << r.err;
    }
}

// A scenario file that cannot be used is a bad flag: status 2 and the reason, before the
// data folder is even made.
TEST_F(ProgramFlags, AnAdsScenarioThatCannotBeUsedIsRefused) {
    fs::create_directories(work / "folder");
    std::ofstream(work / "bad.json") << R"({"networks": [)";
    struct Case {
        fs::path file;
        const char* why;
    };
    for (const Case& c : {Case{work / "missing.json", "does not exist"}, Case{work / "folder", "is not a plain file"},
                          Case{work / "bad.json", "bad.json: "}}) {
        SCOPED_TRACE(c.file.string());
        Outcome r = Run({"--headless", "--frames", "30", "--resources", CONSTRUCTOR_RESOURCES_DIR, "--data-dir",
                         (work / "data").string(), "--ads-scenario", c.file.string()});
        EXPECT_EQ(Status(r), 2) << r.err;
        EXPECT_NE(r.err.find(std::string("constructor: --ads-scenario: ") + c.file.string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(work / "data"));
    }
}

}  // namespace
