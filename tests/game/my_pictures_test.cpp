// The parents' own pictures: adding them from the command line, the folder as the game reads
// it, and the pack they make.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/finished_items.h"
#include "core/game_controller.h"
#include "engine/data/resource_store.h"
#include "engine/data/template.h"
#include "game_fixture.h"
#include "my_pictures/library.h"
#include "my_pictures/prepare.h"

namespace fs = std::filesystem;
using MyPictures::Library;

namespace {

const fs::path kSamples = CONSTRUCTOR_SAMPLES_DIR;
const fs::path kFixtures = CONSTRUCTOR_SVG_FIXTURES;

std::string ReadAll(std::FILE* f) {
    std::rewind(f);
    std::string out;
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, f)) out.append(buf, n);
    return out;
}

class MyPicturesTest : public gametest::Game {
protected:
    fs::path data = runner.DataDir();
    fs::path folder = data / MyPictures::kFolderName;
    void TearDown() override { Library::Close(); }

    // Runs frames (the scan is every 2 s of the clock) until `done` or 20 s have passed.
    template <class F>
    void Until(F done) {
        for (int i = 0; i < 200 && !done(); ++i) {
            Library::WaitIdle();
            Library::Poll();
            runner.RunFor(0.1f);
        }
    }
    const Library::Entry* Find(const std::string& name) {
        for (auto& e : Library::Entries())
            if (e.name == name) return &e;
        return nullptr;
    }
};

}  // namespace

TEST_F(MyPicturesTest, AddPictureChecksNamesAndReports) {
    std::FILE* out = std::tmpfile();
    int rc = MyPictures::AddPictures(
        data, {(kSamples / "snowman.svg").string(), (kSamples / "snowman.svg").string(), (kFixtures / "one-group.svg").string()},
        out);
    std::string text = ReadAll(out);
    std::fclose(out);
    EXPECT_EQ(rc, 1);
    EXPECT_NE(text.find("added as " + (folder / "snowman.svg").string()), std::string::npos) << text;
    EXPECT_NE(text.find("added as " + (folder / "snowman-2.svg").string()), std::string::npos) << text;
    EXPECT_NE(text.find("one-group.svg: not added: the drawing has only one part"), std::string::npos) << text;
    // Nothing half-written is left, and the prepared picture is in the store already.
    for (auto& e : fs::directory_iterator(folder)) EXPECT_NE(e.path().filename().string()[0], '.');
    EXPECT_TRUE(MyPictures::LoadCached(data / MyPictures::kCacheFolderName,
                                       MyPictures::Sha256Hex(*MyPictures::ReadPictureFile(kSamples / "snowman.svg").bytes)));
    out = std::tmpfile();
    EXPECT_EQ(MyPictures::AddPictures(data, {(kSamples / "tractor.svg").string()}, out), 0);
    std::fclose(out);
}

TEST_F(MyPicturesTest, OnlyRegularFilesAreRead) {
    fs::create_directories(folder / "dir.svg");
    fs::copy_file(kSamples / "snowman.svg", data / "real.svg");
    fs::create_symlink(data / "real.svg", folder / "link.svg");
    ASSERT_EQ(::mkfifo((folder / "pipe.svg").c_str(), 0600), 0);
    struct Case {
        const char* name;
        const char* why;
    } cases[] = {{"dir.svg", "folder"}, {"link.svg", "link"}, {"pipe.svg", "pipe"}};
    for (auto& c : cases) {
        MyPictures::FileRead r = MyPictures::ReadPictureFile(folder / c.name);
        EXPECT_FALSE(r.bytes) << c.name;
        EXPECT_NE(r.error.find(c.why), std::string::npos) << c.name << ": " << r.error;
    }
    // The scan refuses them too, with the reason, and neither stalls nor removes them.
    Library::Open(data);
    runner.RunFor(0.1f);
    Until([&] { return Find("pipe.svg") && Find("pipe.svg")->state == Library::State::Refused; });
    for (auto& c : cases) {
        const Library::Entry* e = Find(c.name);
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(e->state, Library::State::Refused) << c.name;
        EXPECT_TRUE(fs::exists(fs::symlink_status(folder / c.name))) << c.name;
    }
}

// A drawing copied in by hand is taken once it has held still for 2 s; it becomes an item of
// the pack with its template in the store; removing it moves the file away, takes the item
// out and frees its prepared picture.
TEST_F(MyPicturesTest, ScanPrepareAndRemove) {
    Library::Open(data);
    fs::copy_file(kSamples / "tractor.svg", folder / "tractor.svg");
    fs::copy_file(kFixtures / "ten-groups.svg", folder / "ten.svg");
    fs::create_directories(folder / "removed");
    fs::copy_file(kSamples / "snowman.svg", folder / "removed" / "old.svg");
    fs::copy_file(kSamples / "snowman.svg", folder / ".hidden.svg");
    Library::Poll(true);
    Library::WaitIdle();
    Library::Poll();
    ASSERT_TRUE(Find("tractor.svg"));
    EXPECT_NE(Find("tractor.svg")->state, Library::State::Ready) << "taken before it held still";
    EXPECT_FALSE(Find("old.svg"));
    EXPECT_FALSE(Find(".hidden.svg"));
    Until([&] { return Find("tractor.svg")->state == Library::State::Ready && Find("ten.svg")->state == Library::State::Refused; });
    ASSERT_EQ(Find("tractor.svg")->state, Library::State::Ready);
    EXPECT_NE(Find("ten.svg")->why.find("10 parts"), std::string::npos) << Find("ten.svg")->why;
    EXPECT_TRUE(fs::exists(folder / "ten.svg"));

    const Data::PackData* pack = GameController::Data().FindPack("myPictures");
    ASSERT_TRUE(pack);
    ASSERT_EQ(pack->Items().size(), 1u);
    EXPECT_EQ(pack->Items()[0].name, "tractor");
    auto tpl = engine::ResourceStore::Load<engine::Template>("Prefabs/myPictures/tractor");
    ASSERT_TRUE(tpl);
    std::shared_ptr<engine::SpriteAtlas> none;
    ASSERT_EQ(pack->LoadItemsIco(none).size(), 1u);
    std::string sha = Find("tractor.svg")->sha;
    fs::path cached = data / MyPictures::kCacheFolderName / (sha + "-v" + std::to_string(MyPictures::kPreparationVersion));
    EXPECT_TRUE(fs::is_directory(cached));

    // Its finished mark goes with it, so the file added again later starts unmarked.
    FinishedItems::Add("myPictures", "tractor");
    FinishedItems::Add("ships", "tractor");
    ASSERT_TRUE(Library::Remove("tractor.svg"));
    EXPECT_FALSE(FinishedItems::IsFinished("myPictures", "tractor"));
    EXPECT_TRUE(FinishedItems::IsFinished("ships", "tractor"));
    EXPECT_FALSE(fs::exists(folder / "tractor.svg"));
    EXPECT_TRUE(fs::exists(folder / "removed" / "tractor.svg"));
    EXPECT_TRUE(pack->Items().empty());
    EXPECT_FALSE(engine::ResourceStore::Find("Prefabs/myPictures/tractor"));
    EXPECT_FALSE(fs::exists(cached));
}

// A second start finds the prepared picture at once, without waiting for the file to hold still.
TEST_F(MyPicturesTest, PreparedPicturesAreTakenAtOnce) {
    std::FILE* out = std::tmpfile();
    ASSERT_EQ(MyPictures::AddPictures(data, {(kSamples / "snowman.svg").string()}, out), 0);
    std::fclose(out);
    Library::Open(data);
    Library::Poll(true);
    Library::WaitIdle();
    Library::Poll();
    ASSERT_TRUE(Find("snowman.svg"));
    EXPECT_EQ(Find("snowman.svg")->state, Library::State::Ready);
}
