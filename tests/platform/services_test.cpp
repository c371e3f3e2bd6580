/*
 * Runs the desktop versions of the platform services and their fakes: opening URLs, device facts,
 * pictures, sharing, toasts, permissions, old saves and analytics. Some are used directly and
 * others through the Services registry, which is shared by the whole process, so tests that
 * install something there call Services::Reset before they end. TestRunner supplies a data folder
 * and a clock moved by hand, which makes file contents and times exact. Tests of the picture
 * folders point HOME at a temporary folder instead.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/analytics.h"
#include "engine/platform/device_info.h"
#include "engine/platform/gallery.h"
#include "engine/platform/legacy_saves.h"
#include "engine/platform/localization.h"
#include "engine/platform/permissions.h"
#include "engine/platform/services.h"
#include "engine/platform/share_sheet.h"
#include "engine/platform/text_checks.h"
#include "engine/platform/toast.h"
#include "engine/platform/url_opener.h"
#include "engine/platform/web.h"
#include "engine/testing/test_runner.h"
#include "platform_test_util.h"

using namespace engine;
using namespace platformtest;

namespace {

TEST(Services, DesktopDefaultsFakesAndReset) {
    // The registry hands out interface references; the cast shows which concrete class stands
    // behind one.
    EXPECT_NE(dynamic_cast<DesktopUrlOpener*>(&Services::UrlOpener()), nullptr);
    EXPECT_NE(dynamic_cast<ToastQueue*>(&Services::Toaster()), nullptr);
    FakeUrlOpener& fake = Services::Emplace<FakeUrlOpener>();
    // The reference returned by Emplace is the installed object itself, so a test can read what
    // the fake recorded.
    EXPECT_EQ(&Services::UrlOpener(), &fake);
    EXPECT_TRUE(Services::UrlOpener().Open("file:///anything"));  // the fake records, it does not judge
    EXPECT_EQ(fake.opened, std::vector<std::string>{"file:///anything"});
    // Installing a null pointer brings the desktop default back. The reference fake is not used
    // after this.
    Services::Install(std::unique_ptr<UrlOpener>());
    EXPECT_NE(dynamic_cast<DesktopUrlOpener*>(&Services::UrlOpener()), nullptr);
    // Changes both the flag and a service, so that Reset is shown to restore the two.
    Services::SetExternalAllowed(false);
    Services::Emplace<FakeAnalytics>();
    Services::Reset();
    EXPECT_TRUE(Services::ExternalAllowed());
    EXPECT_NE(dynamic_cast<FileAnalytics*>(&Services::Analytics()), nullptr);
}

// --- device facts ---------------------------------------------------------------------------

TEST(DeviceInfo, SettingsComeFirstThenTheMachine) {
    // Cleared because they outrank LANG; otherwise the settings of the machine running the test
    // would show through.
    ScopedEnv language("LANGUAGE", nullptr), all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr);
    ScopedEnv lang("LANG", "en_GB.UTF-8");
    DesktopDeviceInfo fromEnv;
    EXPECT_EQ(fromEnv.SystemLanguage(), "en");
    EXPECT_EQ(fromEnv.RegionCode(), "GB");
    EXPECT_EQ(fromEnv.AppId(), "by.tarvelo.constructor");
    EXPECT_FLOAT_EQ(fromEnv.ScreenDpi(), 96);
    fromEnv.SetScreenDpi(144);
    // Zero or less and not-a-number cannot be a density: this call and the next are ignored and
    // 144 stays.
    fromEnv.SetScreenDpi(-1);
    fromEnv.SetScreenDpi(NAN);
    EXPECT_FLOAT_EQ(fromEnv.ScreenDpi(), 144);

    // Settings win over the environment, which still says en_GB here. The region is given in lower
    // case and comes back in upper case.
    DesktopDeviceInfo set(DeviceSettings{"ru", "by", "by.tarvelo.other", "2.5"});
    EXPECT_EQ(set.SystemLanguage(), "ru");
    EXPECT_EQ(set.RegionCode(), "BY");
    EXPECT_EQ(set.AppVersion(), "2.5");
    // An unusable setting counts as not given: "r$" and "G" both fail as codes, so language and
    // region fall back to the environment.
    DesktopDeviceInfo badSetting(DeviceSettings{"r$", "G", "x", "1"});
    EXPECT_EQ(badSetting.SystemLanguage(), "en");
    EXPECT_EQ(badSetting.RegionCode(), "GB");

    // These depend on the machine, so only their plausibility is checked.
    EXPECT_FALSE(fromEnv.DeviceModel().empty());
    EXPECT_GT(fromEnv.MemoryMB(), 0);
    EXPECT_NE(fromEnv.OsDescription().find("Linux"), std::string::npos) << fromEnv.OsDescription();
}

TEST(DeviceInfo, OsReleaseNames) {
    // PRETTY_NAME wins although NAME comes first in the text.
    EXPECT_EQ(OsReleaseName("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    // Without PRETTY_NAME the name and version are joined by a space, with quotes removed.
    EXPECT_EQ(OsReleaseName("# comment\nNAME=Fedora\nVERSION='39 (Workstation)'\n"), "Fedora 39 (Workstation)");
    EXPECT_EQ(OsReleaseName("PRETTY_NAME=\"Say \\\"hi\\\"\"\n"), "Say \"hi\"");
    // Lines without a usable key are skipped, and when no name is found the result is empty.
    EXPECT_EQ(OsReleaseName("garbage\n\n=\n"), "");
}

// --- gallery and sharing --------------------------------------------------------------------

TEST(Gallery, UserDirsParsing) {
    std::filesystem::path home = "/home/kid";
    struct Case {
        std::string text;
        std::optional<std::filesystem::path> folder;
    };
    // $HOME is replaced by the folder passed in, and "$HOME/" alone means that folder itself.
    // Quotes inside the value are unescaped, blanks after the closing quote are allowed, and the
    // last of several assignments wins. Commented, relative or unquoted values count as no
    // setting.
    const Case cases[] = {
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         home / "Bilder"},
        {"XDG_PICTURES_DIR=\"/data/Photos\"\n", std::filesystem::path("/data/Photos")},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", home},
        {"XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"  \n", home / "My \"Pics\""},
        {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", home / "B"},
        {"  # XDG_PICTURES_DIR=\"$HOME/Commented\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"relative/Pictures\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=$HOME/Unquoted\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(PicturesDirFromUserDirs(c.text, home), c.folder) << c.text;
}

// Gives each test an empty home folder. The order of the members matters: homeEnv reads the path
// of home, so home must be declared first, and since members are destroyed in reverse, HOME is
// restored before the folder is deleted.
class DesktopFolders : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so services are dropped while HOME still points at
    // the temporary folder.
    void TearDown() override { Services::Reset(); }
    TempDir home;
    ScopedEnv homeEnv{"HOME", home.Path().c_str()};
    // Unset, so that the user-dirs file is looked for in .config under the temporary home.
    ScopedEnv configEnv{"XDG_CONFIG_HOME", nullptr};
    LogCapture log;
};

TEST_F(DesktopFolders, PicturesFolderFollowsUserDirsAndIsCreated) {
    DesktopGallery gallery;
    // No user-dirs file exists yet, so the default name Pictures is used.
    EXPECT_EQ(gallery.PicturesFolder(), home / "Pictures");
    EXPECT_TRUE(std::filesystem::is_directory(home / "Pictures"));
    std::filesystem::create_directories(home / ".config");
    WriteFile(home / ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder/Neu\"\n");
    // The same gallery object follows a file written after its first answer, so the folder must be
    // worked out again on each call and not kept. Both missing levels, Bilder and Neu, are
    // created.
    EXPECT_EQ(gallery.PicturesFolder(), home / "Bilder/Neu");
    EXPECT_TRUE(std::filesystem::is_directory(home / "Bilder/Neu"));
}

TEST_F(DesktopFolders, SavePictureWritesIntoTheAlbumAndRefusesPathTricks) {
    DesktopGallery gallery;
    // The length is given explicitly: eight bytes of PNG signature and eight of text.
    std::string png("\x89PNG\r\n\x1a\n-picture", 16);
    auto saved = gallery.SavePicture("Constructor", "car-0001.png", png);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, home / "Pictures/Constructor/car-0001.png");
    EXPECT_EQ(ReadFile(*saved), png);
    EXPECT_TRUE(log.Contains("Media scanner"));
    // Album and file name must each be one plain path component: separators, dot names and empty
    // names are refused.
    const std::pair<const char*, const char*> bad[] = {
        {"Constructor", "../escape.png"}, {"..", "x.png"}, {"a/b", "x.png"}, {"Constructor", ""}, {"Constructor", "."}};
    for (auto [album, name] : bad)
        EXPECT_FALSE(gallery.SavePicture(album, name, png)) << album << "/" << name;
    // From the album folder, "../escape.png" would have landed here.
    EXPECT_FALSE(std::filesystem::exists(home / "Pictures/escape.png"));
    std::vector<std::string> left;
    // Lists the whole album, so a temporary file left by the save or by a refused name would show
    // up.
    for (auto& e : std::filesystem::directory_iterator(home / "Pictures/Constructor")) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"car-0001.png"});  // no leftover part files
}

TEST_F(DesktopFolders, ShareCopiesTheTextWhenThereIsVideoAndSavesThePicture) {
    // The share sheet is given no gallery; it takes the one installed in Services, so the fake
    // must be in place before Share is called.
    FakeGallery& gallery = Services::Emplace<FakeGallery>();
    DesktopShareSheet sheet;
    // SDL video is not started yet, so there is no clipboard. The picture is saved all the same:
    // the two halves of a share succeed or fail separately.
    ShareOutcome noVideo = sheet.Share("Come and play!", "PNG", "shot.png");
    EXPECT_FALSE(noVideo.textCopied);
    EXPECT_TRUE(log.Contains("could not be copied"));
    ASSERT_TRUE(noVideo.picture);
    ASSERT_EQ(gallery.saved.size(), 1u);
    EXPECT_EQ(gallery.saved[0].album, "Constructor");
    EXPECT_EQ(gallery.saved[0].fileName, "shot.png");
    EXPECT_EQ(gallery.saved[0].bytes, "PNG");

    // The offscreen driver needs no display. SDL reads this variable while starting video, so it
    // has to be set before the next line.
    ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Empty picture bytes mean there is nothing to save; the count of saved pictures at the end
    // stays at 1.
    ShareOutcome withVideo = sheet.Share("Приходи играть!", "", "");
    EXPECT_TRUE(withVideo.textCopied);
    EXPECT_FALSE(withVideo.picture);
    char* clip = SDL_GetClipboardText();
    EXPECT_STREQ(clip, "Приходи играть!");
    // SDL hands over the clipboard text as memory the caller must release with SDL_free.
    SDL_free(clip);
    // Balances the start above, so that video does not stay on for later tests.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_EQ(gallery.saved.size(), 1u);
}

// --- toasts ---------------------------------------------------------------------------------

TEST(Toast, MessagesShowOneAfterAnotherForTheirTime) {
    // Supplies the clock the toasts are timed by, so the test waits for nothing.
    TestRunner runner;
    ToastQueue& toasts = Services::Emplace<ToastQueue>();
    EXPECT_FALSE(Toast::Current());
    Toast::Show("first");
    Toast::Show("second", 1.0f);
    runner.Clock().Advance(0.5);
    auto now = Toast::Current();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->text, "first");
    // Shown without a duration, so it gets the default of 2 seconds, of which 0.5 have passed.
    EXPECT_NEAR(now->remainingSeconds, 1.5, 1e-4);
    // Now at 2.1 seconds. The second toast began when the first ended, at 2.0, not when it was
    // queued, so 0.9 of its one second is left.
    runner.Clock().Advance(1.6);
    now = Toast::Current();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->text, "second");
    EXPECT_NEAR(now->remainingSeconds, 0.9, 1e-4);
    // At 3.1 seconds, just past the end of the second toast at 3.0.
    runner.Clock().Advance(1.0);
    EXPECT_FALSE(Toast::Current());
    // After a quiet spell a message starts when it is shown, not when the last one ended.
    runner.Clock().Advance(10);
    Toast::Show("third");
    ASSERT_TRUE(Toast::Current());
    EXPECT_NEAR(Toast::Current()->remainingSeconds, 2.0, 1e-4);
    // Drops the toast being shown as well, with almost 2 seconds left.
    toasts.Clear();
    EXPECT_FALSE(Toast::Current());
    Services::Reset();
}

// --- permissions ----------------------------------------------------------------------------

TEST(Permissions, DesktopGrantsTheFakeAnswersAsTold) {
    DesktopPermissions desktop;
    bool answer = false;
    desktop.Request("android.permission.WRITE_EXTERNAL_STORAGE", [&](bool granted) { answer = granted; });
    // The callback has already run when Request returns, so the answer can be read straight away.
    EXPECT_TRUE(answer);

    FakePermissions fake;
    fake.answers["storage"] = false;
    std::vector<bool> answers;
    fake.Request("storage", [&](bool g) { answers.push_back(g); });
    // A permission with no entry in answers is granted.
    fake.Request("camera", [&](bool g) { answers.push_back(g); });
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_FALSE(fake.IsGranted("storage"));
    EXPECT_TRUE(fake.IsGranted("camera"));
    // Only Request is recorded; the two IsGranted calls above leave no trace.
    EXPECT_EQ(fake.requests, (std::vector<std::string>{"storage", "camera"}));
}

// --- legacy saves ---------------------------------------------------------------------------

TEST(LegacySaves, AbsentFileGivesNothingAndSaysWhere) {
    TestRunner runner;
    FileLegacySaves saves;
    // Call takes turns: the first call returns the records and later ones return the log of that
    // read. Here the first is empty because there is no file, and the second explains why.
    EXPECT_EQ(saves.Call(), "");
    std::string log = saves.Call();
    EXPECT_NE(log.find("no file"), std::string::npos) << log;
    EXPECT_NE(log.find((runner.DataDir() / "legacy_saves.txt").string()), std::string::npos) << log;
}

TEST(LegacySaves, PresentFileIsReadAndReported) {
    TestRunner runner;
    std::string records = "car1;wheels=4;name=Грузовик\ncar2;wheels=6\n";
    WriteFile(runner.DataDir() / "legacy_saves.txt", records);
    FileLegacySaves saves;
    EXPECT_EQ(saves.Call(), records);
    std::string log = saves.Call();
    // The log counts bytes, as size() does; the Cyrillic letters take two each, so the number is
    // larger than the count of characters.
    EXPECT_NE(log.find("read " + std::to_string(records.size()) + " bytes from " +
                       (runner.DataDir() / "legacy_saves.txt").string()),
              std::string::npos)
        << log;
    EXPECT_EQ(saves.Call(), log);  // later calls keep giving the log
}

TEST(LegacySaves, ALinkOrAFolderInPlaceOfTheFileIsAReadErrorNotNoCars) {
    TestRunner runner;
    WriteFile(runner.DataDir() / "real.txt", "bugCar/x/wheel1.png/door0.png/hood0.png/body2.png");
    // The target is a readable file with a proper record, so it is the link itself that is
    // refused.
    std::filesystem::create_symlink(runner.DataDir() / "real.txt", runner.DataDir() / "legacy_saves.txt");
    FileLegacySaves saves;
    EXPECT_EQ(saves.ReadRecords(), "");
    // ReadRecords returns an empty string in each of these cases; only Failed separates a file
    // that could not be read from having nothing to import.
    EXPECT_TRUE(saves.Failed());
    // Removes the link, not its target. The same object is used throughout, so each read must set
    // the flag afresh: failed, absent, empty, failed.
    std::filesystem::remove(runner.DataDir() / "legacy_saves.txt");
    EXPECT_EQ(saves.ReadRecords(), "");
    EXPECT_FALSE(saves.Failed());  // really absent: nothing to import
    WriteFile(runner.DataDir() / "legacy_saves.txt", "");
    EXPECT_EQ(saves.ReadRecords(), "");
    EXPECT_FALSE(saves.Failed());  // really empty
    std::filesystem::remove(runner.DataDir() / "legacy_saves.txt");
    std::filesystem::create_directory(runner.DataDir() / "legacy_saves.txt");
    EXPECT_EQ(saves.ReadRecords(), "");
    EXPECT_TRUE(saves.Failed());
}

TEST(LegacySaves, BytesThatAreNotUtf8AreReplacedAndLogged) {
    TestRunner runner;
    // Nine bytes, three of them invalid: 0xff and 0xfe cannot occur in UTF-8, and 0xc3 starts a
    // two-byte character that the end of the file cuts off.
    WriteFile(runner.DataDir() / "legacy_saves.txt", std::string("car\xff\xfe;ok\xc3", 9));
    LogCapture capture;
    FileLegacySaves saves;
    // Each bad byte becomes the three bytes of U+FFFD, so nine bytes turn into fifteen, and the
    // good text around them is kept.
    EXPECT_EQ(saves.ReadRecords(), "car\xEF\xBF\xBD\xEF\xBF\xBD;ok\xEF\xBF\xBD");
    EXPECT_NE(saves.LogText().find("3 invalid UTF-8 sequences replaced"), std::string::npos) << saves.LogText();
    EXPECT_TRUE(capture.Contains("invalid UTF-8"));
}

TEST(Utf8, IllFormedSequencesAreReplaced) {
    // A sequence that starts correctly and is cut short gives one replacement, while bytes that
    // could not begin or continue a valid character give one each: hence one for E2 82 but three
    // for the surrogate. The last case needs its explicit length, because a zero byte is valid
    // text and must survive.
    const std::pair<std::string, std::string> cases[] = {
        {"plain ascii", "plain ascii"},
        {"Машинка 🚗", "Машинка 🚗"},
        {"\x80", "\uFFFD"},
        {"\xC0\xAF", "\uFFFD\uFFFD"},          // overlong
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"\xE2\x82", "\uFFFD"},                // cut short: one replacement
        {"\xE2\x82x", "\uFFFDx"},
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& [in, out] : cases) {
        size_t n = 0;
        EXPECT_EQ(ToValidUtf8(in, &n), out) << in;
        // The count must be above zero exactly when the text was changed, so callers can rely on
        // it to decide whether to log.
        EXPECT_EQ(n > 0, in != out);
    }
}

// --- analytics ------------------------------------------------------------------------------

TEST(Analytics, LineFormat) {
    // 53589 milliseconds are 53 seconds and 589 thousandths, which checks both the carry into
    // seconds and the three decimals.
    UtcTime when = std::chrono::sys_days{std::chrono::year{2026} / 3 / 14} + std::chrono::hours{9} +
                   std::chrono::minutes{26} + std::chrono::milliseconds{53589};
    // Parameters keep the order they were given in, not alphabetical order, and their JSON types:
    // 3 stays an integer and true a boolean.
    EXPECT_EQ(AnalyticsLine("item_done", {{"pack", "cars"}, {"item", 3}, {"seconds", 41.5}, {"first", true}}, when),
              R"({"time":"2026-03-14T09:26:53.589Z","event":"item_done","params":{"pack":"cars","item":3,)"
              R"("seconds":41.5,"first":true}})");
    EXPECT_EQ(AnalyticsLine("app_start", {}, when),
              R"({"time":"2026-03-14T09:26:53.589Z","event":"app_start","params":{}})");
    // Invalid bytes are replaced in the event name and in text parameters alike; the JSON library
    // by default throws when it has to write invalid UTF-8.
    EXPECT_EQ(AnalyticsLine("bad\xff", {{"k", std::string("v\xfe")}}, when),
              "{\"time\":\"2026-03-14T09:26:53.589Z\",\"event\":\"bad\uFFFD\",\"params\":{\"k\":\"v\uFFFD\"}}");
}

TEST(Analytics, FileGetsOneLinePerEventInOrder) {
    TestRunner runner;
    FileAnalytics analytics;
    analytics.LogEvent("app_start");
    // The next event is stamped by the runner's clock, which starts at midnight on 1 January 2026,
    // so its time ends in 01.250.
    runner.Clock().Advance(1.25);
    analytics.LogEvent("share", {{"target", "clipboard"}});
    analytics.LogEvent("");  // dropped, logged
    // Read while analytics is still alive, so a line must have reached the file by the time
    // LogEvent returns.
    std::ifstream in(runner.DataDir() / "analytics.jsonl");
    std::vector<nlohmann::ordered_json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::ordered_json::parse(line));
    // Three events were logged, but the one without a name leaves no line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "app_start");
    EXPECT_EQ(lines[0]["time"], "2026-01-01T00:00:00.000Z");
    EXPECT_TRUE(lines[0]["params"].empty());
    EXPECT_EQ(lines[1]["time"], "2026-01-01T00:00:01.250Z");
    EXPECT_EQ(lines[1]["params"]["target"], "clipboard");
}

}  // namespace
