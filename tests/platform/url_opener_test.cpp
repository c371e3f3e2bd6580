/*
 * Checks how URLs, folders and companion programs are handed to other processes. Some tests cover
 * pure text rules: which URLs pass, what a mail link keeps, how an Exec line splits. The others
 * start a real process, a recorder that writes its argument count and then each argument on a line
 * of its own, to the file named in an environment variable. The fixture sets that variable, and a
 * test waits for the file, compares it whole, then waits until no child is left. External programs
 * are switched on or off for the whole process, so the fixture resets the services after each
 * test.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/app_launcher.h"
#include "engine/platform/process.h"
#include "engine/platform/services.h"
#include "engine/platform/folder_opener.h"
#include "engine/platform/url_opener.h"
#include "platform_test_util.h"

using namespace engine;
using namespace platformtest;

namespace {

TEST(UrlRefusal, OnlyAllowedSchemesWithTheirPartsPass) {
    const char* allowed[] = {
        "https://example.com/a?x=1&y=2",
        "http://example.com",
        "HTTPS://Example.com/Path",
        "mailto:help@example.com?subject=Cars&body=Hello there",
        "market://details?id=by.tarvelo.constructor",
    };
    for (const char* url : allowed) EXPECT_EQ(UrlRefusal(url), "") << url;

    // Besides foreign schemes, these cover text a program could read as an option, shell syntax,
    // an allowed scheme with its host or address left out, and a line break inside an otherwise
    // good URL.
    const char* refused[] = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.com/x",
        "data:text/html,<b>x</b>",
        "-x https://example.com",
        "--help",
        "rm -rf ~",
        "$(reboot)",
        "`reboot`; https://example.com",
        "/usr/bin/xterm",
        "https:",
        "https://",
        "https:///path",
        "http:/example.com",
        "mailto:",
        "https://example.com/\nsecond line",
    };
    for (const char* url : refused) EXPECT_NE(UrlRefusal(url), "") << url;
    // The length is given because a plain C string would end at the zero byte: its first 20
    // characters are an allowed URL, and only all 22 bytes show the zero and the x after it.
    EXPECT_NE(UrlRefusal(std::string_view("https://example.com/\0x", 22)), "");
}

TEST(DesktopUrlOpener, TheUrlIsOneArgumentAsItIs) {
    DesktopUrlOpener opener;
    // The space and the ampersands would split or end a shell command; as one vector element they
    // need no quoting.
    std::string url = "https://example.com/search?q=red car&page=2&lang=ru#top";
    EXPECT_EQ(opener.Command(url), (std::vector<std::string>{"xdg-open", url}));
}

// No child of this process is left, running or as a zombie.
bool NoChildren() {
    std::string me = std::to_string(getpid());
    DIR* proc = opendir("/proc");
    bool none = true;
    while (dirent* d = readdir(proc)) {
        std::string stat = ReadFile(std::string("/proc/") + d->d_name + "/stat");
        // The program name stands in parentheses and may itself hold spaces or a closing one, so
        // the last one in the text marks its end. In "12 (a) b) S 7" the fields read after it are
        // state S and parent 7.
        size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 2));
        std::string state, ppid;
        rest >> state >> ppid;
        if (ppid == me) none = false;
    }
    closedir(proc);
    return none;
}

class SpawnTest : public ::testing::Test {
protected:
    // Some tests end with external programs switched off, which would make later starts fail.
    void TearDown() override { Services::Reset(); }
    TempDir dir;
    // Each member is built from the one before it, so dir, out and env must keep this order.
    std::filesystem::path out = dir / "argv.txt";
    ScopedEnv env{"ARGV_RECORDER_OUT", out.c_str()};
    LogCapture log;
};

TEST_F(SpawnTest, OpenStartsTheProgramWithTheUrlIntactAndReapsIt) {
    DesktopUrlOpener opener(ARGV_RECORDER);
    std::string url = "https://example.com/a?x=1&y=two words&z='q'";
    ASSERT_TRUE(opener.Open(url));
    // Open can return before the child has written anything, so the file is awaited rather than
    // read at once.
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(out); }));
    EXPECT_EQ(ReadFile(out), "1\n" + url + "\n");
    EXPECT_TRUE(WaitFor(NoChildren)) << "the child was not reaped";
}

TEST_F(SpawnTest, RefusedUrlsAndTheNoExternalSwitchStartNothing) {
    DesktopUrlOpener opener(ARGV_RECORDER);
    EXPECT_FALSE(opener.Open("file:///etc/passwd"));
    EXPECT_FALSE(opener.Open("-e reboot"));
    EXPECT_EQ(log.Count("Refusing to open URL"), 2);
    Services::SetExternalAllowed(false);
    EXPECT_FALSE(opener.Open("https://example.com"));
    EXPECT_TRUE(log.Contains("external programs are switched off"));
    // Nothing signals that a program did not start, so one started by mistake gets this long to
    // write its file before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(out));
}

// The folder opener: the folder is the one argument; only an existing folder by its full path,
// and nothing at all under --no-external.
TEST_F(SpawnTest, TheFolderOpenerStartsTheProgramOnTheFolderOnly) {
    DesktopFolderOpener opener(ARGV_RECORDER);
    std::filesystem::path folder = dir / "my pictures; rm -rf";
    std::filesystem::create_directories(folder);
    EXPECT_FALSE(opener.Open("relative/folder"));
    EXPECT_FALSE(opener.Open(dir / "missing"));
    EXPECT_EQ(log.Count("not an existing folder"), 2);
    // From here the folder exists and its path is full, so the switch alone can be the reason for
    // the refusal.
    Services::SetExternalAllowed(false);
    EXPECT_FALSE(opener.Open(folder));
    EXPECT_TRUE(log.Contains("external programs are switched off"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // This has to come before the successful open below, which creates the file.
    EXPECT_FALSE(std::filesystem::exists(out));
    Services::SetExternalAllowed(true);
    ASSERT_TRUE(opener.Open(folder));
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(out); }));
    EXPECT_EQ(ReadFile(out), "1\n" + folder.string() + "\n");
    EXPECT_TRUE(WaitFor(NoChildren)) << "the child was not reaped";
}

TEST(FilterMailto, OnlySubjectAndBodyPass) {
    // Parameter names are matched without regard to case and after percent-decoding, so %61ttach
    // counts as attach, yet a kept one stays spelled as it came (%73ubject). Empty pieces between
    // ampersands vanish, the question mark goes when no parameter is left, and a URL of another
    // scheme is untouched.
    const std::pair<std::string, std::string> cases[] = {
        {"mailto:a@b.c?subject=Hi&body=Text%20here", "mailto:a@b.c?subject=Hi&body=Text%20here"},
        {"mailto:a@b.c?attach=/home/u/.ssh/id_rsa&subject=Hi", "mailto:a@b.c?subject=Hi"},
        {"mailto:a@b.c?subject=Hi&ATTACH=x&%61ttach=y&%41TTACH=z&attachment=w", "mailto:a@b.c?subject=Hi"},
        {"mailto:a@b.c?cc=x@y.z&bcc=q@r.s&to=e@f.g&body=B", "mailto:a@b.c?body=B"},
        {"MAILTO:a@b.c?Subject=S&BODY=B", "MAILTO:a@b.c?Subject=S&BODY=B"},
        {"mailto:a@b.c?%73ubject=S", "mailto:a@b.c?%73ubject=S"},
        {"mailto:a@b.c?attach=x", "mailto:a@b.c"},
        {"mailto:a@b.c?&&subject=S&", "mailto:a@b.c?subject=S"},
        {"mailto:a@b.c", "mailto:a@b.c"},
        {"https://x.y/?attach=1", "https://x.y/?attach=1"},
    };
    for (auto& [in, out] : cases) EXPECT_EQ(FilterMailto(in), out) << in;
}

TEST_F(SpawnTest, AMailLinkReachesTheMailerWithoutItsAttachment) {
    DesktopUrlOpener opener(ARGV_RECORDER);
    ASSERT_TRUE(opener.Open("mailto:help@example.com?subject=About&%61ttach=%2Fetc%2Fpasswd&body=Hi"));
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(out); }));
    EXPECT_EQ(ReadFile(out), "1\nmailto:help@example.com?subject=About&body=Hi\n");
    EXPECT_TRUE(log.Contains("'attach' dropped"));
    EXPECT_TRUE(WaitFor(NoChildren));
}

TEST_F(SpawnTest, AMissingProgramIsAFailureNotACrash) {
    DesktopUrlOpener opener("no-such-program-for-constructor-tests");
    // The failed start has to be known before Open returns, since the caller learns of it from the
    // result.
    EXPECT_FALSE(opener.Open("https://example.com"));
    EXPECT_TRUE(log.Contains("Cannot start"));
}

TEST_F(SpawnTest, LauncherFindsTheSiblingOnPathAndHandsTheTextOver) {
    TempDir bin;
    std::filesystem::create_symlink(ARGV_RECORDER, bin / "sibling-game");
    // The search path holds this one folder, so an installed program of the same name cannot be
    // found instead.
    ScopedEnv path("PATH", bin.Path().c_str());
    DesktopAppLauncher launcher;
    EXPECT_TRUE(launcher.IsInstalled("sibling-game"));
    std::string handOver = R"({"name":"Car & Co","parts":[1,2]} ; rm -rf ~)";
    ASSERT_TRUE(launcher.Launch("sibling-game", handOver));
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(out); }));
    EXPECT_EQ(ReadFile(out), "1\n" + handOver + "\n");
    EXPECT_TRUE(WaitFor(NoChildren));

    EXPECT_FALSE(launcher.IsInstalled("absent-game"));
    EXPECT_FALSE(launcher.Launch("absent-game", "x"));
    // The sibling is on the path at this point, so these fail for their form: a name must be bare,
    // with no slash, no leading dash, and not empty.
    for (const char* name : {"../sibling-game", "-sibling-game", "", "sibling-game/"})
        EXPECT_FALSE(launcher.Launch(name, "x")) << name;
    Services::SetExternalAllowed(false);
    EXPECT_FALSE(launcher.Launch("sibling-game", "x"));
}

TEST(DesktopEntry, ExecBecomesAnArgumentVectorWithoutFieldCodes) {
    struct Case {
        const char* entry;
        std::vector<std::string> argv;
    };
    // Field codes disappear without leaving an empty argument, a doubled percent sign becomes one,
    // and quotes hold spaces together, with a backslash keeping an inner quote.
    const Case cases[] = {
        {"[Desktop Entry]\nName=Cars\nExec=/opt/cars/run %U\n", {"/opt/cars/run"}},
        {"[Desktop Entry]\nExec = cars --mode=kid %f %i %c\n", {"cars", "--mode=kid"}},
        {"[Desktop Entry]\nExec=\"/opt/my cars/run\" \"a \\\"b\\\"\" 100%%\n", {"/opt/my cars/run", "a \"b\"", "100%"}},
        // Only the main group counts, and its first Exec.
        {"[Desktop Action New]\nExec=evil\n[Desktop Entry]\nExec=good\nExec=second\n", {"good"}},
        // Shell syntax is text, not a command.
        {"[Desktop Entry]\nExec=cars ; rm -rf ~ $(id)\n", {"cars", ";", "rm", "-rf", "~", "$(id)"}},
    };
    for (const Case& c : cases) {
        auto argv = DesktopEntryCommand(c.entry);
        // An assertion, because the next line dereferences the result.
        ASSERT_TRUE(argv) << c.entry;
        EXPECT_EQ(*argv, c.argv) << c.entry;
    }
    // An entry whose Exec holds nothing but a field code leaves no program to run, so it fails
    // like one with no Exec.
    for (const char* bad : {"", "[Desktop Entry]\nName=No exec\n", "[Desktop Entry]\nExec=%U\n",
                            "[Desktop Entry]\nExec=\"unclosed\n", "[Other]\nExec=cars\n"})
        EXPECT_FALSE(DesktopEntryCommand(bad)) << bad;
}

TEST_F(SpawnTest, TheSiblingStartsFromItsDesktopEntryWithTheHandOverArguments) {
    TempDir home, system;
    // The user's own folder stays empty, so the lookup has to go on to the system one.
    std::filesystem::create_directories(home / "applications");
    std::filesystem::create_directories(system / "applications");
    {
        // The inner scope closes the stream, so the entry is fully written before it is looked up.
        std::ofstream e(system / "applications" / "org.example.Cars.desktop");
        e << "[Desktop Entry]\nType=Application\nName=Cars\nExec=" << ARGV_RECORDER << " --kid %U\n";
    }
    ScopedEnv dataHome("XDG_DATA_HOME", home.Path().c_str());
    ScopedEnv dataDirs("XDG_DATA_DIRS", system.Path().c_str());
    EXPECT_EQ(FindDesktopEntry("org.example.Cars"), system / "applications" / "org.example.Cars.desktop");
    DesktopAppLauncher launcher;
    std::string json = R"({"Id":5,"backwheel":3,"headwheel":3,"door":1,"hood":-1,"body":0})";
    ASSERT_TRUE(launcher.LaunchApp("org.example.Cars", {"--Puzzle_call", json}));
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(out); }));
    // Three arguments: --kid from the entry, whose %U is gone, then the two handed over, appended
    // in order.
    EXPECT_EQ(ReadFile(out), "3\n--kid\n--Puzzle_call\n" + json + "\n");
    EXPECT_TRUE(WaitFor(NoChildren));

    EXPECT_FALSE(launcher.LaunchApp("org.example.Absent", {}));
    // Joined to the applications folder, this path would lead to the real entry, so it is the name
    // that is refused, not a missing file.
    EXPECT_FALSE(launcher.LaunchApp("../applications/org.example.Cars", {}));
    Services::SetExternalAllowed(false);
    EXPECT_FALSE(launcher.LaunchApp("org.example.Cars", {}));
}

TEST(Process, PathLookupSkipsRelativeAndEmptyEntries) {
    TempDir bin;
    std::filesystem::create_symlink(ARGV_RECORDER, bin / "tool");
    // With the tool in the current folder, an empty entry or a dot would find it if such entries
    // were followed.
    std::filesystem::current_path(bin.Path());
    ScopedEnv path("PATH", ":.:relative");
    EXPECT_FALSE(Process::FindOnPath("tool"));
    // Two empty entries come first, so the lookup must pass over them and still reach the full
    // path.
    ScopedEnv path2("PATH", (std::string("::") + bin.Path().string()).c_str());
    EXPECT_EQ(Process::FindOnPath("tool"), bin / "tool");
    // The current folder belongs to the whole process, so it is left before the temporary one goes
    // out of scope.
    std::filesystem::current_path("/");
}

}  // namespace
