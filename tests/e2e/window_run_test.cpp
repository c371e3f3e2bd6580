// The program in a real window on a virtual 1366x768 screen: where it opens with no stored
// place, with one the player left, with one that is off the screen now or is garbage, and
// with --size. (The screen has no window manager, so no frame: the frame's part is tested by
// the fit's own table and by hand.)

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/preferences.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPlaceKey = "windowPlace";

class WindowRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "xvfb-run is not installed";
        work = fs::temp_directory_path() / ("constructor-window-" + std::to_string(getpid()));
        fs::remove_all(work);
        fs::create_directories(work / "data");
    }
    void TearDown() override {
        if (!work.empty()) fs::remove_all(work);
    }
    void Store(const std::string& place) {
        engine::Preferences::Open(work / "data" / engine::Preferences::kFileName);
        engine::Preferences::SetString(kPlaceKey, place);
        engine::Preferences::Close();
    }
    std::string Stored() {
        engine::Preferences::Open(work / "data" / engine::Preferences::kFileName);
        std::string s = engine::Preferences::HasKey(kPlaceKey) ? engine::Preferences::GetString(kPlaceKey) : "(none)";
        engine::Preferences::Close();
        return s;
    }
    // The program's log of one short windowed run. The scripted child keeps every frame drawn, at
    // most 60 a second, so 40 of them outlast the half second a window waits for its frame.
    std::string Run(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"/usr/bin/xvfb-run", "-a", "-n", "140", "-s", "-screen 0 1366x768x24",
                                         CONSTRUCTOR_PROGRAM, "--autoplay", "--frames", "40", "--no-external", "--renderer",
                                         "software", "--log-level", "info", "--data-dir", (work / "data").string(),
                                         "--resources", CONSTRUCTOR_RESOURCES_DIR};
        args.insert(args.end(), extra.begin(), extra.end());
        const fs::path log = work / "log.txt";
        const int status = e2e::RunProgram(args, log, log);
        const std::string text = e2e::ReadFile(log);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
        EXPECT_NE(text.find("stopped cleanly"), std::string::npos) << text;
        return text;
    }
    static bool Has(const std::string& log, const std::string& line) { return log.find(line) != std::string::npos; }

    fs::path work;
};

TEST_F(WindowRun, TheWindowOpensWhereThePlayerLeftItOrFitsTheScreen) {
    // A first start: the largest 16:9 window, centred; nothing to remember yet.
    std::string log = Run();
    EXPECT_TRUE(Has(log, "Window placed at 3,1 1360x765")) << log;
    EXPECT_TRUE(Has(log, "Window titled 'Constructor'")) << log;
    EXPECT_EQ(Stored(), "(none)");

    Store("100,80,960,540,0,0,0,0,0");
    log = Run();
    EXPECT_TRUE(Has(log, "Window placed at 100,80 960x540")) << log;

    // A place on a screen that is gone, and a value that is no place: the fitted window.
    Store("5000,5000,960,540,0,0,0,0,0");
    log = Run();
    EXPECT_TRUE(Has(log, "is off every screen now")) << log;
    EXPECT_TRUE(Has(log, "Window placed at 3,1 1360x765")) << log;
    Store("960x540 please");
    log = Run();
    EXPECT_TRUE(Has(log, "[error] The stored window place 'windowPlace' holds '960x540 please', which is not one")) << log;
    EXPECT_TRUE(Has(log, "Window placed at 3,1 1360x765")) << log;

    // --size wins, centred, and leaves the player's place alone.
    Store("100,80,960,540,0,0,0,0,0");
    log = Run({"--size", "800x600"});
    EXPECT_TRUE(Has(log, "Window placed at 283,84 800x600")) << log;
    EXPECT_EQ(Stored(), "100,80,960,540,0,0,0,0,0");

    // The title follows the language.
    log = Run({"--lang", "ru"});
    EXPECT_TRUE(Has(log, "Window titled 'Конструктор'")) << log;
}

}  // namespace
