// Large pictures kept in the data folder at their drawn size: an entry serves only its own
// source file as it was and its own screen size, anything broken in the folder is refused with
// a log line (and the picture decodes from its file), the folder keeps to its budget, and a
// picture drawn from its kept copy looks as it does decoded afresh.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/core/log.h"
#include "engine/data/resource_store.h"
#include "engine/render/prepared_pictures.h"
#include "render_fixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

fs::path FreshFolder(const char* name) {
    fs::path p = fs::temp_directory_path() / ("constructor-prepared-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bitmap Gradient(int w, int h, bool checked = true) {
    Bitmap b;
    b.width = w;
    b.height = h;
    b.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b.Pixel(x, y);
            p[0] = static_cast<uint8_t>(x * 255 / std::max(1, w - 1));
            p[1] = static_cast<uint8_t>(y * 255 / std::max(1, h - 1));
            p[2] = checked ? static_cast<uint8_t>((x / 7 + y / 5) % 2 ? 220 : 40) : static_cast<uint8_t>((x + y) / 9);
            p[3] = 255;
        }
    return b;
}

// Log lines at warning level or above while alive; decode workers log too.
struct Warnings {
    Warnings() {
        token = Log::AddSink([this](LogLevel level, const std::string& line) {
            std::lock_guard lock(mutex);
            if (level >= LogLevel::Warning) seen.push_back(line);
        });
    }
    ~Warnings() { Log::RemoveSink(token); }
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex);
        return seen;
    }
    int token;
    std::mutex mutex;
    std::vector<std::string> seen;
};

class PreparedFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder = FreshFolder("entries");
        sourceFile = folder.parent_path() / ("constructor-prepared-source-" + std::to_string(::getpid()) + ".png");
        WriteFile(sourceFile, std::string(5000, 'p'));
        source = *PreparedPictures::Describe("Sprites/Menu/background", sourceFile, 1400, 900, true);
        PreparedPictures::Open(folder);
    }
    void TearDown() override {
        PreparedPictures::Close();
        fs::remove_all(folder);
        fs::remove(sourceFile);
    }
    fs::path Entry() const { return folder / PreparedPictures::FileName(source, screen); }

    fs::path folder, sourceFile;
    PreparedPictures::Source source;
    PreparedPictures::Screen screen{1280, 720};
};

}  // namespace

TEST_F(PreparedFolder, AnEntryServesItsOwnSourceAsItWasOnItsOwnScreenOnly) {
    const Bitmap picture = Gradient(700, 450);
    PreparedPictures::Store(source, screen, picture, false);
    PreparedPictures::Flush();
    auto found = PreparedPictures::Find(source, screen);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->width, 700);
    EXPECT_EQ(found->height, 450);
    auto read = PreparedPictures::Read(source, screen);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->rgba, picture.rgba);

    // Rows in the device's order (B G R A) come back as R G B A.
    Bitmap argb = picture;
    for (size_t i = 0; i < argb.rgba.size(); i += 4) std::swap(argb.rgba[i], argb.rgba[i + 2]);
    PreparedPictures::Store(source, {1024, 768}, argb, true);
    PreparedPictures::Flush();
    ASSERT_TRUE(PreparedPictures::Read(source, {1024, 768}));
    EXPECT_EQ(PreparedPictures::Read(source, {1024, 768})->rgba, picture.rgba);

    EXPECT_FALSE(PreparedPictures::Find(source, {1920, 1080}));  // another screen
    PreparedPictures::Source other = source;
    other.path = "Sprites/Game/background";
    EXPECT_FALSE(PreparedPictures::Find(other, screen));  // another picture
    EXPECT_TRUE(fs::exists(Entry()));

    // The source file changes (a new build, an update): the entry no longer serves it, and goes.
    WriteFile(sourceFile, std::string(5001, 'q'));
    auto changed = PreparedPictures::Describe(source.path, sourceFile, 1400, 900, true);
    ASSERT_TRUE(changed);
    Warnings warnings;
    EXPECT_FALSE(PreparedPictures::Find(*changed, screen));
    EXPECT_FALSE(fs::exists(Entry()));
    ASSERT_EQ(warnings.Lines().size(), 1u);
    EXPECT_NE(warnings.Lines()[0].find("source file has changed"), std::string::npos) << warnings.Lines()[0];
}

TEST_F(PreparedFolder, OnlyLargePicturesClearlySmallerThanTheirSourceAreKept) {
    EXPECT_TRUE(PreparedPictures::Worth(source, 700, 450));
    EXPECT_FALSE(PreparedPictures::Worth(source, 1400, 900));  // the size it has
    EXPECT_FALSE(PreparedPictures::Worth(source, 1300, 850));  // hardly smaller
    EXPECT_FALSE(PreparedPictures::Worth(source, 1500, 450));  // wider than the source
    PreparedPictures::Source small = source;
    small.width = small.height = 300;
    EXPECT_FALSE(PreparedPictures::Worth(small, 100, 100));
    PreparedPictures::Source exact = source;
    exact.smooth = false;
    EXPECT_FALSE(PreparedPictures::Worth(exact, 700, 450));
    PreparedPictures::Store(source, screen, Gradient(1400, 900), false);
    PreparedPictures::Flush();
    EXPECT_FALSE(fs::exists(Entry()));
}

// Whatever lies in the folder under an entry's name is checked: each of these is refused with
// a log line, removed, and the caller decodes the source instead.
TEST_F(PreparedFolder, ABrokenOrForeignEntryIsRefusedLoggedAndRemoved) {
    const std::string good = PreparedPictures::Encode(source, screen, Gradient(60, 40));
    auto with = [&](size_t at, char c) {
        std::string s = good;
        s[at] = c;
        return s;
    };
    auto put32 = [&](size_t at, uint32_t v) {
        std::string s = good;
        for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
        return s;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    };
    const Case cases[] = {
        {"empty", "", "not a prepared picture"},
        {"another format", "\x89PNG\r\n\x1a\n" + good.substr(8), "not a prepared picture"},
        {"another version", put32(4, 99), "another version"},
        {"cut inside the header", good.substr(0, 50), "not a prepared picture"},
        {"cut inside the pixels", good.substr(0, good.size() - 100), "cut short"},
        {"longer than it says", good + "tail", "longer than its header says"},
        {"a damaged header", with(30, '\x7f'), "header is damaged"},
        {"a path longer than any", put32(52, 0xffffff00u), "cut short"},
        {"damaged pixels", with(good.size() - 10, static_cast<char>(good[good.size() - 10] ^ 1)),
         "pixels are damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_FALSE(PreparedPictures::Decode(c.bytes, source, screen, why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        WriteFile(Entry(), c.bytes);
        Warnings warnings;
        EXPECT_FALSE(PreparedPictures::Read(source, screen));
        EXPECT_FALSE(fs::exists(Entry()));
        ASSERT_EQ(warnings.Lines().size(), 1u);
        EXPECT_NE(warnings.Lines()[0].find(source.path), std::string::npos) << warnings.Lines()[0];
    }
    // Something other than a plain file under the entry's name: never opened (a pipe would
    // leave the reader waiting for good), refused and removed.
    const fs::path elsewhere = folder / "elsewhere";
    WriteFile(elsewhere, good);
    fs::create_symlink(elsewhere, Entry());
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    for (const fs::path& target : {Entry(), folder / "pipe"}) {
        if (target != Entry()) fs::rename(target, Entry());
        Warnings warnings;
        EXPECT_FALSE(PreparedPictures::Find(source, screen));
        EXPECT_FALSE(PreparedPictures::Read(source, screen));
        EXPECT_FALSE(fs::exists(fs::symlink_status(Entry())));
        ASSERT_EQ(warnings.Lines().size(), 1u);
        EXPECT_NE(warnings.Lines()[0].find("not a plain file"), std::string::npos) << warnings.Lines()[0];
    }
    EXPECT_TRUE(fs::exists(elsewhere));  // what a link led to is left alone
    // A picture said to be larger than its source: refused before anything that large is read.
    PreparedPictures::Source tiny = source;
    tiny.width = tiny.height = 30;
    std::string why;
    EXPECT_FALSE(PreparedPictures::Decode(good, tiny, screen, why));
    EXPECT_NE(why.find("changed"), std::string::npos) << why;
    std::string wrongSize = PreparedPictures::Encode(tiny, screen, Gradient(60, 40));
    EXPECT_FALSE(PreparedPictures::Decode(wrongSize, tiny, screen, why));
    EXPECT_NE(why.find("sizes do not agree"), std::string::npos) << why;
    // The good one still reads.
    ASSERT_TRUE(PreparedPictures::Decode(good, source, screen, why));
}

// A linked folder is someone else's arrangement: the run keeps no copies, writes nothing
// through the link and leaves the link as it is.
TEST_F(PreparedFolder, ALinkedFolderIsNotFollowedNorReplaced) {
    PreparedPictures::Close();
    const fs::path target = FreshFolder("link-target");
    const fs::path link = folder.parent_path() / ("constructor-prepared-link-" + std::to_string(::getpid()));
    fs::remove(link);
    fs::create_symlink(target, link);
    Warnings warnings;
    PreparedPictures::Open(link);
    EXPECT_FALSE(PreparedPictures::IsOpen());
    PreparedPictures::Store(source, screen, Gradient(400, 300), false);
    PreparedPictures::Flush();
    EXPECT_FALSE(PreparedPictures::Read(source, screen));
    EXPECT_TRUE(fs::is_empty(target));
    EXPECT_TRUE(fs::is_symlink(link));
    ASSERT_EQ(warnings.Lines().size(), 1u);
    EXPECT_NE(warnings.Lines()[0].find("symbolic link"), std::string::npos) << warnings.Lines()[0];
    fs::remove(link);
    fs::remove_all(target);
}

TEST_F(PreparedFolder, TheFolderKeepsToItsBudgetDroppingWhatWasUsedLongestAgo) {
    const Bitmap picture = Gradient(400, 300);  // some 480 kB an entry
    const size_t entry = PreparedPictures::Encode(source, screen, picture).size();
    PreparedPictures::Close();
    PreparedPictures::Open(folder, entry * 2 + entry / 2);
    const PreparedPictures::Screen screens[] = {{800, 600}, {1024, 768}, {1280, 720}};
    auto clock = fs::file_time_type::clock::now();
    for (int i = 0; i < 2; ++i) {
        PreparedPictures::Store(source, screens[i], picture, false);
        PreparedPictures::Flush();
        // Used at clearly different times, whatever the file system's clock granularity.
        fs::last_write_time(folder / PreparedPictures::FileName(source, screens[i]), clock - std::chrono::hours(3 - i));
    }
    ASSERT_TRUE(PreparedPictures::Read(source, screens[0]));  // the first is used again: now the newest
    WriteFile(folder / "0123456789abcdef.pic.tmp42", "left by a run that stopped mid-write");
    fs::last_write_time(folder / "0123456789abcdef.pic.tmp42", clock - std::chrono::hours(1));
    PreparedPictures::Store(source, screens[2], picture, false);
    PreparedPictures::Flush();
    EXPECT_TRUE(fs::exists(folder / PreparedPictures::FileName(source, screens[0])));
    EXPECT_FALSE(fs::exists(folder / PreparedPictures::FileName(source, screens[1])));
    EXPECT_TRUE(fs::exists(folder / PreparedPictures::FileName(source, screens[2])));
    EXPECT_FALSE(fs::exists(folder / "0123456789abcdef.pic.tmp42"));
}

namespace {

// The headless device drawing a large picture from a real resource folder, with the prepared
// pictures in a folder of their own.
class PreparedDrawing : public rendertest::Headless {
protected:
    void SetUp() override {
        root = FreshFolder("resources");
        entries = root / "prepared";
        fs::create_directories(root / "Sprites");
        WritePicture(Gradient(1200, 900, false));
        WriteFile(root / "manifest.json",
                  R"({"resources":[{"path":"Sprites/big","file":"Sprites/big.png","kind":"png"}]})");
        Headless::SetUp();
        ASSERT_TRUE(ResourceStore::SetRoot(root));
        PreparedPictures::Open(entries);
        camera->backgroundColor = {0.2f, 0.3f, 0.4f, 1};
        object = SceneObject::Create("big");
        renderer = object->AddComponent<SpriteRenderer>();
        auto* quarter = SceneObject::Create("quarter");
        quarter->GetTransform().SetLocalPosition({1.1f, -0.4f, 0});
        part = quarter->AddComponent<SpriteRenderer>();
    }
    void TearDown() override {
        renderer->sprite.reset();
        part->sprite.reset();
        ResourceStore::Reset();
        PreparedPictures::Close();
        Headless::TearDown();
        fs::remove_all(root);
    }
    void WritePicture(const Bitmap& b) { WriteFile(root / "Sprites" / "big.png", EncodePng(b).value()); }
    // Loads the picture afresh (as a new start would) and draws it, drawn `pixels` wide on screen.
    std::shared_ptr<Texture> Load(float pixels) {
        renderer->sprite.reset();
        part->sprite.reset();
        ResourceStore::Reset();
        EXPECT_TRUE(ResourceStore::SetRoot(root));
        auto tex = ResourceStore::Load<Texture>("Sprites/big");
        EXPECT_TRUE(tex);
        if (!tex) return nullptr;
        renderer->sprite = Sprite::Create(tex, {0, 0, 1200, 900}, {0.5f, 0.5f}, 1200 / (pixels / 100));
        // A sprite of part of the same picture (its lower right quarter), drawn at the same scale.
        part->sprite = Sprite::Create(tex, {600, 450, 600, 450}, {0.5f, 0.5f}, 1200 / (pixels / 100));
        return tex;
    }
    // Frames enough for the device to make and use its copy; the picture then on screen.
    Bitmap Settled() {
        auto* mark = AddSprite("mark", {1.5f, 0.9f, 0}, {1, 1, 1, 1}, "Default", 1, 4, 4);
        // A frame whose pictures are still decoding is held (the old screen stays): each frame
        // starts once the workers are done, however slow the machine.
        auto frame = [this] {
            DecodeQueue::Shared().WaitIdle(std::chrono::seconds(10));
            runner.Frame();
        };
        for (int i = 0; i < 4; ++i) {
            mark->GetTransform().SetLocalPosition({1.5f, i % 2 ? 0.85f : 0.9f, 0});
            frame();
        }
        DestroyNow(&mark->GetSceneObject());
        frame();
        frame();
        return SdlBackend::Device()->ReadPixels().value_or(Bitmap{});
    }
    static int LargestDifference(const Bitmap& a, const Bitmap& b) {
        if (a.rgba.size() != b.rgba.size()) return 256;
        int most = 0;
        for (size_t i = 0; i < a.rgba.size(); ++i) most = std::max(most, std::abs(a.rgba[i] - b.rgba[i]));
        return most;
    }

    fs::path root, entries;
    SceneObject* object = nullptr;
    SpriteRenderer* renderer = nullptr;
    SpriteRenderer* part = nullptr;
};

}  // namespace

TEST_F(PreparedDrawing, APictureDrawnFromItsKeptCopyLooksAsDecodedAfresh) {
    auto first = Load(200);
    const Bitmap fresh = Settled();
    EXPECT_FALSE(first->PictureReduced());
    PreparedPictures::Flush();
    ASSERT_EQ(std::distance(fs::directory_iterator(entries), fs::directory_iterator{}), 1);

    // The next start: the picture comes from the folder at its drawn size, never decoded whole.
    first.reset();
    auto second = Load(200);
    const Bitmap kept = Settled();
    EXPECT_TRUE(second->PictureReduced());
    EXPECT_EQ(second->Width(), 1200);  // the rest of the game still sees its own size
    EXPECT_LT(second->PictureWidth(), 300);
    // The whole picture is the very copy the first start made; the quarter is cut from it where
    // it was scaled on its own before: the same within resampling.
    EXPECT_LE(LargestDifference(fresh, kept), 6);

    // Asked for as a picture (not to draw), it is the picture at its own size.
    EXPECT_EQ(second->GetImage().width, 1200);
    second.reset();

    // The file changes: the kept copy no longer serves, and the new picture shows.
    Bitmap changed = Gradient(1200, 900);
    for (size_t i = 0; i < changed.rgba.size(); i += 4) changed.rgba[i + 2] = 255 - changed.rgba[i + 2];
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a new modification time
    WritePicture(changed);
    Warnings warnings;
    auto third = Load(200);
    const Bitmap after = Settled();
    EXPECT_FALSE(third->PictureReduced());
    EXPECT_GT(LargestDifference(fresh, after), 100);
    EXPECT_EQ(warnings.Lines().size(), 1u);
}

TEST_F(PreparedDrawing, DrawnLargerThanItsKeptCopyThePictureComesAtItsOwnSizeAgain) {
    Load(200);
    Settled();
    PreparedPictures::Flush();
    auto tex = Load(200);
    Settled();
    ASSERT_TRUE(tex->PictureReduced());
    // Drawn at 280 pixels: the reduced picture would be enlarged, so the full one comes.
    renderer->sprite = Sprite::Create(tex, {0, 0, 1200, 900}, {0.5f, 0.5f}, 1200 / 2.8f);
    for (int i = 0; i < 200 && tex->PictureReduced(); ++i) {
        runner.Frame();
        DecodeQueue::Shared().WaitIdle(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(tex->PictureReduced());
    EXPECT_EQ(tex->PictureWidth(), 1200);
}

// A kept entry that turns out broken when the picture is drawn: the picture decodes from its
// file, looking as it should.
TEST_F(PreparedDrawing, ABrokenKeptCopyFoundAtDrawingTimeFallsBackToTheFile) {
    Load(200);
    const Bitmap fresh = Settled();
    PreparedPictures::Flush();
    auto tex = Load(200);  // found whole by its header
    const fs::path entry = fs::directory_iterator(entries)->path();
    std::string bytes = ReadAll(entry);
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
    WriteFile(entry, bytes);
    Warnings warnings;
    const Bitmap shown = Settled();
    EXPECT_FALSE(tex->PictureReduced());
    EXPECT_LE(LargestDifference(fresh, shown), 2);
    ASSERT_FALSE(warnings.Lines().empty());
    EXPECT_NE(warnings.Lines()[0].find("pixels are damaged"), std::string::npos) << warnings.Lines()[0];
}

// A large opaque picture that a first start draws whole, and smaller, decodes straight to its
// drawn size a row at a time, so it is never whole in memory. It looks as the picture decoded
// whole and scaled does, and it is kept for later runs. Drawn in part as well, it decodes whole.
TEST_F(PreparedDrawing, AFirstStartReadsALargeOpaquePictureAtItsDrawnSize) {
    const Bitmap pic = Gradient(1200, 900);
    auto clearFolder = [&] {
        PreparedPictures::Flush();
        for (const auto& e : fs::directory_iterator(entries)) fs::remove(e.path());
    };
    auto write = [&](bool rgb) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a new modification time
        WriteFile(root / "Sprites" / "big.png", EncodePng(pic, rgb).value());
    };
    write(false);  // an RGBA file decodes whole: the picture as it looked so far
    auto whole = Load(200);
    part->sprite.reset();
    const Bitmap before = Settled();
    ASSERT_FALSE(whole->PictureReduced());
    whole.reset();
    clearFolder();

    write(true);
    auto rows = Load(200);
    part->sprite.reset();
    const Bitmap shown = Settled();
    EXPECT_TRUE(rows->PictureReduced());
    EXPECT_LT(rows->PictureWidth(), 300);
    EXPECT_EQ(LargestDifference(before, shown), 0);
    PreparedPictures::Flush();
    EXPECT_EQ(std::distance(fs::directory_iterator(entries), fs::directory_iterator{}), 1);
    rows.reset();
    // The next start reads the kept one.
    auto next = Load(200);
    part->sprite.reset();
    EXPECT_EQ(LargestDifference(before, Settled()), 0);
    EXPECT_TRUE(next->PictureReduced());
    next.reset();
    clearFolder();

    auto both = Load(200);  // its quarter drawn on its own as well
    Settled();
    EXPECT_FALSE(both->PictureReduced());
}

// A first start draws the picture from its own size and keeps it at its drawn size; once the
// screen rests, the large one goes and the kept one serves, looking the same.
TEST_F(PreparedDrawing, AtRestAFirstStartLetsGoOfThePictureAtItsOwnSize) {
    auto tex = Load(200);
    const Bitmap fresh = Settled();
    ASSERT_FALSE(tex->PictureReduced());
    ASSERT_EQ(tex->PictureWidth(), 1200);
    PreparedPictures::Flush();
    const unsigned before = tex->version;
    for (int i = 0; i < 15; ++i) runner.Frame();  // nothing changes: the screen comes to rest
    EXPECT_NE(tex->version, before);
    const Bitmap after = Settled();
    EXPECT_TRUE(tex->PictureReduced());
    EXPECT_LT(tex->PictureWidth(), 300);
    EXPECT_LE(LargestDifference(fresh, after), 6);
    // Wanted as a picture, it is the whole one still.
    EXPECT_EQ(tex->GetImage().width, 1200);
}
