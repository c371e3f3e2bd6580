// The program's own answers to --version and --help, and its --pack in any case, as a parent
// or a developer at a terminal sees them.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
};

class ProgramFlags : public ::testing::Test {
protected:
    void SetUp() override {
        work = fs::temp_directory_path() / ("constructor-flags-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(work);
        fs::create_directories(work);
    }
    void TearDown() override { fs::remove_all(work); }

    Outcome Run(std::vector<std::string> args) {
        args.insert(args.begin(), CONSTRUCTOR_PROGRAM);
        Outcome r;
        r.status = e2e::RunProgram(args, work / "out.txt", work / "err.txt");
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
    args.insert(args.end(), {"--pack", "SIGHTS"});
    Outcome found = Run(args);
    EXPECT_EQ(Status(found), 0) << found.err;
    EXPECT_NE(found.err.find("stopped cleanly"), std::string::npos) << found.err;

    args = common;
    args.insert(args.end(), {"--pack", "sight"});
    Outcome unknown = Run(args);
    EXPECT_EQ(Status(unknown), 2);
    EXPECT_NE(unknown.err.find("there is no pack 'sight'; the packs are: ships, Sights"), std::string::npos)
        << unknown.err;
}

}  // namespace
