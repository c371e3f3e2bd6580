// Where the program finds its resources and translations: in a build tree, installed under a
// prefix, or in the folder --resources names.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/game_folders.h"

namespace {

namespace fs = std::filesystem;

// Builds small folder trees on disk, asks app::FindGameFolders to search them, and compares the
// paths it returns. SetUp clears and recreates root before each test and TearDown deletes it, so
// no test sees another's folders. Resources makes a folder count as a store by putting a manifest
// in it, while Layout only fills in the struct and touches no disk. A test must create its folders
// before the lookup, because the answer depends on what exists at that moment.
class GameFolders : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folders.
        root = fs::temp_directory_path() / ("game-folders-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    void Resources(const fs::path& dir) {
        fs::create_directories(dir);
        // The temporary stream closes at the end of this statement, so the manifest is on disk
        // before any lookup.
        std::ofstream(dir / "manifest.json") << "{}";
    }
    app::FolderLayout Layout(const fs::path& bin, const fs::path& flag = {}) {
        app::FolderLayout l;
        l.programDir = bin;
        l.resourcesFlag = flag;
        return l;
    }
    fs::path root;
};

TEST_F(GameFolders, ABuildTreeKeepsBothNextToTheProgram) {
    Resources(root / "build/Resources");
    fs::create_directories(root / "build/locale");
    // An installed copy elsewhere on the machine must not win over the build's own.
    Resources(root / "share/constructor");
    // Both candidates hold a manifest here, so the result depends on the search order alone.
    auto f = app::FindGameFolders(Layout(root / "build"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->resources, root / "build/Resources");
    EXPECT_EQ(f->locale, root / "build/locale");
}

TEST_F(GameFolders, AnInstalledTreeHasThemUnderShareBesideBin) {
    Resources(root / "usr/share/constructor");
    fs::create_directories(root / "usr/share/locale/ru/LC_MESSAGES");
    fs::create_directories(root / "usr/bin");
    // Nothing lies in usr/bin/Resources, so the search moves on to usr/share/constructor. Path
    // equality compares the written form, so a result spelled usr/bin/../share/constructor would
    // fail.
    auto f = app::FindGameFolders(Layout(root / "usr/bin"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->resources, root / "usr/share/constructor");
    EXPECT_EQ(f->locale, root / "usr/share/locale");
}

TEST_F(GameFolders, TheResourcesFlagIsTheOnlyPlaceLookedAtAndMayCarryItsTranslations) {
    Resources(root / "build/Resources");
    fs::create_directories(root / "build/locale");
    Resources(root / "mine");
    auto f = app::FindGameFolders(Layout(root / "build", root / "mine"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->resources, root / "mine");
    EXPECT_EQ(f->locale, root / "build/locale") << "no translations of its own: the program's";
    fs::create_directories(root / "mine/locale");
    EXPECT_EQ(app::FindGameFolders(Layout(root / "build", root / "mine"))->locale, root / "mine/locale");

    std::vector<fs::path> tried;
    // build/Resources still has its manifest from above, so an empty result proves there was no
    // fallback.
    EXPECT_FALSE(app::FindGameFolders(Layout(root / "build", root / "typo"), &tried));
    ASSERT_EQ(tried.size(), 1u) << "a mistyped --resources must not quietly run the build's copy";
    EXPECT_EQ(tried[0], root / "typo");
}

TEST_F(GameFolders, NoManifestAnywhereIsToldWithEveryPlaceTried) {
    fs::create_directories(root / "bin/Resources");  // a folder without its manifest is not the store
    std::vector<fs::path> tried;
    EXPECT_FALSE(app::FindGameFolders(Layout(root / "bin"), &tried));
    ASSERT_EQ(tried.size(), 2u);
    EXPECT_EQ(tried[0], root / "bin/Resources");
    EXPECT_EQ(tried[1], root / "share/constructor");
}

TEST_F(GameFolders, WithoutAnyTranslationsTheProgramStillStarts) {
    Resources(root / "bin/Resources");
    auto f = app::FindGameFolders(Layout(root / "bin"));
    ASSERT_TRUE(f);
    // This folder was never created: a returned locale path may not exist.
    EXPECT_EQ(f->locale, root / "bin/locale");
}

}  // namespace
