// The program over damaged content and data folders: bad resources and pictures that once
// crashed it now give their log line and a running game; a resource folder or data folder
// that cannot serve ends the program at once with a message and a non-zero status.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// A file that can't be opened reads as an empty string, not an error. For a JSON file that then
// surfaces in EditJson, where parsing empty text throws.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Also creates a file that isn't there yet, as removing an absent path is no error. The parent
// folder must exist.
void Write(const fs::path& p, const std::string& bytes) {
    fs::remove(p);  // a link into the shipped content: replaced, never written through
    std::ofstream(p, std::ios::binary) << bytes;
}

// A PNG header that declares a picture of w x h pixels, and no pixels.
std::string PngHeader(uint32_t w, uint32_t h) {
    // The whole header comes to 33 bytes: 8 of signature, 4 of length, 4 of chunk name, 4 + 4 of
    // width and height, 5 more bytes and 4 of crc.
    std::string s("\x89PNG\r\n\x1a\n", 8);
    // Appends v as four bytes, highest first, the order PNG uses: 30000 is 0x7530 and gives 00 00
    // 75 30.
    auto be = [&](uint32_t v) {
        for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    // The length counts the chunk's data only, not its name or crc: 4 bytes of width, 4 of height
    // and the 5 after them.
    be(13);
    s += "IHDR";
    be(w);
    be(h);
    // The explicit 5 is needed: built from the bare literal, the string would end at the first
    // zero byte, two bytes in.
    s += std::string("\x08\x06\x00\x00\x00", 5);
    be(0);  // crc, unchecked before the size is
    return s;
}

struct Outcome {
    // A wait status, not an exit code, so it must be read through the W... macros, as Clean and
    // Refused do.
    int status = -1;
    std::string output;
};

// Gives each case a private folder tree: SetUp builds it, a case damages it, Start runs the
// program on it and returns what came out. The members are public because the cases' lambdas reach
// them through a BadContent&, which protected access would not allow even inside a derived test.
class BadContent : public ::testing::Test {
public:
    // Runs once per test through gtest and again for each case in the table loops, so it has to
    // start from nothing every time.
    void SetUp() override {
        // The process id and the test name keep test processes that run side by side out of each
        // other's folders.
        work = fs::temp_directory_path() / ("constructor-bad-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Drops the previous case's damage. Links are removed as links; the shipped files they
        // point to stay.
        fs::remove_all(work);
        fs::create_directories(work / "data");
        fs::create_directories(work / "res");
        // Sets the mode whatever the umask: with a umask of 0 the folder would be 777, which the
        // program is expected to refuse.
        fs::permissions(work / "data", fs::perms::owner_all);
        // The shipped content as links, so a case changes only the files it damages.
        fs::path from = CONSTRUCTOR_RESOURCES_DIR;
        // A folder is visited before its contents, so the parent of each link already exists. The
        // shipped path must be absolute, as a relative link target would be resolved from the
        // link's own folder.
        for (auto& e : fs::recursive_directory_iterator(from)) {
            fs::path to = work / "res" / fs::relative(e.path(), from);
            if (e.is_directory())
                fs::create_directories(to);
            else
                fs::create_symlink(e.path(), to);
        }
    }
    void TearDown() override { fs::remove_all(work); }

    // Reads through the link, edits in memory, then Write puts a private file in the link's place.
    // ordered_json keeps the keys in their order, so the data differs only by the edit.
    void EditJson(const fs::path& file, const std::function<void(ordered_json&)>& edit) {
        ordered_json doc = ordered_json::parse(Read(file));
        edit(doc);
        Write(file, doc.dump());
    }
    void EditScene(const std::function<void(ordered_json&)>& edit) { EditJson(work / "res/Scenes/PacksScene.json", edit); }
    void EditManifest(const std::function<void(ordered_json&)>& edit) { EditJson(work / "res/manifest.json", edit); }

    // An empty dataDir means the data folder SetUp made. Every run in a test uses the same
    // out.txt, so the text is copied into the Outcome before another run can touch it.
    Outcome Start(std::vector<std::string> extra = {}, fs::path dataDir = {}) {
        std::vector<std::string> args = {CONSTRUCTOR_PROGRAM, "--headless", "--frames", "90", "--no-external",
                                         "--size", "320x180", "--log-level", "info", "--data-dir", (dataDir.empty() ? work / "data" : dataDir).string(),
                                         "--resources", (work / "res").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        fs::path log = work / "out.txt";
        Outcome r;
        r.status = e2e::RunProgram(args, log, log);
        r.output = Read(log);
        return r;
    }
    // A program killed by a signal is neither Clean nor Refused, since both ask for WIFEXITED
    // first; a crash therefore can't pass for a refusal.
    static bool Clean(const Outcome& r) { return WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0; }
    static bool Refused(const Outcome& r) { return WIFEXITED(r.status) && WEXITSTATUS(r.status) != 0; }

    fs::path work;
};

// Returns a reference into the scene, so assigning to a field of the result changes the document
// that EditJson writes out.
ordered_json& CanvasOf(ordered_json& scene) {
    for (auto& o : scene["objects"])
        for (auto& c : o["components"])
            if (c["type"] == "Canvas") return c;
    // Without a canvas there is nothing to damage; throwing fails the test here instead of running
    // the program on an unchanged scene.
    throw std::runtime_error("no canvas in the scene");
}

TEST_F(BadContent, DamagedFilesGiveTheirLogLineAndTheGameRuns) {
    struct Case {
        const char* what;
        std::function<void(BadContent&)> damage;
        // Looked for as a plain substring anywhere in the output, so part of a line is enough.
        const char* logLine;
    };
    const Case cases[] = {
        {"canvas render mode 7", [](BadContent& t) { t.EditScene([](ordered_json& s) { CanvasOf(s)["renderMode"] = 7; }); },
         "field 'renderMode' must be a value from 0 to 2 (it is 7)"},
        {"canvas render mode -1", [](BadContent& t) { t.EditScene([](ordered_json& s) { CanvasOf(s)["renderMode"] = -1; }); },
         "(it is -1)"},
        {"a text where a number goes",
         [](BadContent& t) { t.EditScene([](ordered_json& s) { CanvasOf(s)["planeDistance"] = "far"; }); },
         "Scenes/PacksScene:Canvas Canvas: field 'planeDistance' is not a number"},
        {"a name that is a number",
         [](BadContent& t) { t.EditScene([](ordered_json& s) { s["objects"][0]["name"] = 5; s["objects"][0]["tag"] = nullptr; }); },
         "Scene 'PacksScene' loaded"},
        {"a scale of a billion",
         [](BadContent& t) {
             t.EditScene([](ordered_json& s) { s["objects"][0]["transform"]["scale"] = {1e9, 1e9, 1}; });
         },
         "must be a number between -1000000 and 1000000"},
        {"a manifest entry whose file is a number",
         [](BadContent& t) { t.EditManifest([](ordered_json& m) { m["resources"][0]["file"] = 5; }); },
         "'file' is not a text"},
        {"a manifest entry whose kind is null",
         [](BadContent& t) { t.EditManifest([](ordered_json& m) { m["resources"][1]["kind"] = nullptr; }); },
         "'kind' is not a text"},
        {"a manifest entry leading out of the folder",
         [](BadContent& t) {
             t.EditManifest([](ordered_json& m) {
                 // Two ways out of the folder: climbing with "..", and an absolute path, which a
                 // check for ".." alone would let through.
                 m["resources"].push_back({{"path", "Mail"}, {"file", "../../../../etc/passwd"}, {"kind", "json"}});
                 m["resources"].push_back({{"path", "Ads"}, {"file", "/etc/passwd"}, {"kind", "json"}});
             });
         },
         "'file' is not a path inside the resource folder"},
        {"a background of 30000 x 30000 pixels",
         [](BadContent& t) { Write(t.work / "res/Sprites/Menu/sky.png", PngHeader(30000, 30000)); },
         "30000 x 30000 pixels is over the limit"},
        {"a background that is not a picture",
         [](BadContent& t) { Write(t.work / "res/Sprites/Menu/sky.png", std::string(5000, '\x7f')); },
         "not a PNG, JPEG or WebP picture"},
        {"an atlas rectangle outside its texture",
         [](BadContent& t) {
             t.EditJson(t.work / "res/Sprites/PacksIcons.json", [](ordered_json& a) {
                 // Only one sprite is damaged, which is why the expected line counts 1 entry.
                 a["sprites"][0]["rect"] = {0, 0, 1e6, 1e6};
             });
         },
         "[error] Sprites/PacksIcons: 1 atlas entry has no rect inside its texture and is left out"},
        // Something other than a plain file where a resource should be: a missing resource,
        // not a size to allocate nor a pipe to wait on.
        {"a folder in place of the catalogue",
         [](BadContent& t) {
             // The link has to go first, as a folder can't be created over an existing name.
             fs::remove(t.work / "res/Data.json");
             fs::create_directory(t.work / "res/Data.json");
         },
         "Resource not found: 'Data'"},
        {"a folder in place of a picture",
         [](BadContent& t) {
             fs::remove(t.work / "res/Sprites/Menu/sky.png");
             fs::create_directory(t.work / "res/Sprites/Menu/sky.png");
         },
         "Resource not found: 'Sprites/Menu/sky'"},
        {"a pipe in place of the menu music",
         [](BadContent& t) {
             for (const char* m : {"menus", "menus2", "menus3"}) {
                 fs::path f = t.work / "res/Sounds/Music" / (std::string(m) + ".ogg");
                 fs::remove(f);
                 // Opening a pipe for reading normally blocks until a writer comes, and none does
                 // here: a program that simply opened it would hang.
                 mkfifo(f.c_str(), 0600);
             }
         },
         "Resource not found: 'Sounds/Music/menus2'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.damage(*this);
        Outcome r = Start();
        // Shows the last 3000 characters. The size test matters: for 100 characters, 100 - 3000
        // would wrap to a huge offset and substr would throw.
        EXPECT_TRUE(Clean(r)) << "status " << r.status << "\n" << r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000 : 0);
        EXPECT_NE(r.output.find(c.logLine), std::string::npos) << r.output.substr(0, 3000);
        EXPECT_NE(r.output.find("stopped cleanly"), std::string::npos);
    }
}

TEST_F(BadContent, AFolderThatCannotServeEndsTheProgramWithAMessage) {
    struct Case {
        const char* what;
        std::function<std::vector<std::string>(BadContent&)> damage;  // returns extra flags
        const char* message;
    };
    const Case cases[] = {
        {"no manifest", [](BadContent& t) { fs::remove(t.work / "res/manifest.json"); return std::vector<std::string>{}; },
         "is broken"},
        {"a folder in place of the manifest",
         [](BadContent& t) {
             fs::remove(t.work / "res/manifest.json");
             fs::create_directory(t.work / "res/manifest.json");
             return std::vector<std::string>{};
         },
         "is broken"},
        {"no first scene",
         [](BadContent& t) {
             t.EditManifest([](ordered_json& m) {
                 auto& r = m["resources"];
                 // erase returns the entry after the removed one, so the iterator steps on only
                 // when nothing was erased.
                 for (auto it = r.begin(); it != r.end();)
                     it = (*it)["path"] == "Scenes/PacksScene" ? r.erase(it) : it + 1;
             });
             return std::vector<std::string>{};
         },
         "the first scene 'PacksScene' is not in the resource folder"},
        {"an unknown --start-scene", [](BadContent&) { return std::vector<std::string>{"--start-scene", "NoSuchScene"}; },
         "'NoSuchScene' is not in the resource folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // The damage is done while the argument is evaluated, so before the program starts.
        Outcome r = Start(c.damage(*this));
        EXPECT_TRUE(Refused(r)) << "status " << r.status;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output.substr(0, 3000);
    }
}

TEST_F(BadContent, ADataFolderThatIsNotTheUsersOwnIsRefused) {
    fs::path open = work / "open";
    fs::create_directories(open);
    // Set explicitly because the umask would trim the mode at creation, and the message below
    // names 777.
    fs::permissions(open, fs::perms::all);
    Outcome r = Start({}, open);
    EXPECT_TRUE(Refused(r));
    EXPECT_NE(r.output.find("other users may write in it (mode 777)"), std::string::npos) << r.output;
    // Only root may give a folder to another user, so this part is skipped for ordinary users.
    if (geteuid() == 0) {
        fs::path theirs = work / "theirs";
        fs::create_directories(theirs);
        ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
        r = Start({}, theirs);
        EXPECT_TRUE(Refused(r));
        EXPECT_NE(r.output.find("belongs to user id 65534"), std::string::npos) << r.output;
    }
    // A link to a folder of the user's own is fine, as people move data to another disk; the
    // folders the program makes are the user's alone.
    fs::create_directory_symlink(work / "data", work / "moved");
    EXPECT_TRUE(Clean(Start({}, work / "moved")));
    // Neither level exists yet, so the program must create both, and both are checked for mode
    // 700.
    fs::path fresh = work / "new" / "deeper";
    EXPECT_TRUE(Clean(Start({}, fresh)));
    EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(work / "new").permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(BadContent, ALogPlantedAsALinkIsNotAppendedTo) {
    fs::path elsewhere = work / "elsewhere.txt";
    Write(elsewhere, "someone else's file\n");
    fs::create_symlink(elsewhere, work / "data" / "constructor.log");
    Outcome r = Start();
    EXPECT_TRUE(Clean(r));
    // Comparing the whole text catches truncation as well as appending.
    EXPECT_EQ(Read(elsewhere), "someone else's file\n");
    EXPECT_NE(r.output.find("log file"), std::string::npos);
}

}  // namespace
