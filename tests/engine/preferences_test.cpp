#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "engine/core/log.h"
#include "engine/data/paths.h"
#include "engine/data/preferences.h"
#include "engine/testing/test_runner.h"

using namespace engine;

namespace {

TEST(Preferences, ValuesSurviveReopeningWithTheirTypes) {
    TestRunner runner;
    Preferences::SetInt("soundState", 0);
    Preferences::SetFloat("volume", 0.35f);
    Preferences::SetString("p_Cars", R"({"_carsInfo":[]})");
    Preferences::SetString("empty", "");
    Preferences::SetInt("gone", 1);
    Preferences::DeleteKey("gone");
    // From here on the values have to come from the file, and the deletion above has to have
    // reached it as well.
    runner.ReopenPreferences();
    EXPECT_TRUE(Preferences::HasKey("soundState"));
    // The default differs from the stored 0, so a lost value could not pass for a stored one.
    EXPECT_EQ(Preferences::GetInt("soundState", 1), 0);
    EXPECT_FLOAT_EQ(Preferences::GetFloat("volume"), 0.35f);
    EXPECT_EQ(Preferences::GetString("p_Cars"), R"({"_carsInfo":[]})");
    // An empty text is a stored value, not a missing key.
    EXPECT_TRUE(Preferences::HasKey("empty"));
    EXPECT_FALSE(Preferences::HasKey("gone"));
    EXPECT_EQ(Preferences::GetInt("missing", 7), 7);
    // A key read as another type gives the default, as a fresh key would.
    EXPECT_EQ(Preferences::GetInt("p_Cars", -1), -1);
    // A new write replaces the type along with the value: the int read then gives its default 5,
    // not the earlier 0.
    Preferences::SetString("soundState", "now a text");
    EXPECT_EQ(Preferences::GetInt("soundState", 5), 5);
}

TEST(Preferences, ADamagedDatabaseIsMovedAsideAndAFreshOneStarts) {
    // With preferences off the runner does not open the store, which leaves the test free to
    // prepare the file first.
    TestRunner runner(TestRunner::Options{.preferences = false, .resourcesRoot = {}});
    auto file = runner.DataDir() / Preferences::kFileName;
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before Open looks at it.
    std::ofstream(file) << "this is not a database, just some bytes that are long enough "
                           "to look like a header of something";
    LogCapture log;
    // True in spite of the damage, because a fresh, usable database has taken the old one's place.
    EXPECT_TRUE(Preferences::Open(file));
    EXPECT_TRUE(log.Contains("damaged"));
    bool aside = false;
    for (auto& e : std::filesystem::directory_iterator(runner.DataDir()))
        aside |= e.path().filename().string().find(".damaged-") != std::string::npos;
    EXPECT_TRUE(aside);
    Preferences::SetInt("k", 3);
    runner.ReopenPreferences();
    EXPECT_EQ(Preferences::GetInt("k"), 3);
}

TEST(Preferences, AKilledWriterLeavesEveryCommittedValueReadable) {
    TestRunner runner(TestRunner::Options{.preferences = false, .resourcesRoot = {}});
    auto file = runner.DataDir() / Preferences::kFileName;
    // The child sends each index through this pipe once both of its values are set, so the parent
    // knows what has to be found later.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The store is opened after the fork, in the child alone; an SQLite connection must not be
    // carried across one.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With no reader left in the child, its next write to the pipe ends it if the parent is
        // gone; otherwise the endless loop would run on.
        close(fds[0]);
        Log::SetStderr(false);
        Preferences::Open(file);
        for (int i = 0;; ++i) {
            Preferences::SetInt("k" + std::to_string(i), i);
            // Letter and number both come from i, so a mixed-up text shows: i = 27 gives 200 times
            // 'b' and then "27".
            Preferences::SetString("cars", std::string(200, 'a' + i % 26) + std::to_string(i));
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
        }
    }
    // While the parent holds a write end, read would never report the end of the pipe, and a child
    // that died early would leave the loop below waiting forever.
    close(fds[1]);
    int last = -1, got;
    while (last < 150 && read(fds[0], &got, sizeof got) == sizeof got) last = got;
    // SIGKILL cannot be caught, so the child gets no chance to close the store and may be stopped
    // in the middle of a write.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    // Confirms that the signal ended the child and that it did not leave by itself before.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(last, 150);

    LogCapture log;
    ASSERT_TRUE(Preferences::Open(file));
    EXPECT_FALSE(log.Contains("damaged"));
    for (int i = 0; i <= last; ++i) ASSERT_EQ(Preferences::GetInt("k" + std::to_string(i), -1), i);
    // Nothing half-written: the text is some complete value at least as new as reported.
    std::string cars = Preferences::GetString("cars");
    // The digits after the 200 letters name the write that stored this text. It may be later than
    // the last index read, since the child ran on until the kill.
    int n = std::stoi(cars.substr(200));
    EXPECT_GE(n, last);
    EXPECT_EQ(cars.substr(0, 200), std::string(200, 'a' + n % 26));
    // The values after the last reported one form an unbroken run (each write is atomic).
    int j = last + 1;
    while (Preferences::HasKey("k" + std::to_string(j))) ++j;
    // j is the first missing key. If k151 and k152 are there and k153 is not, k154 must be missing
    // too, or a write would have been lost between two others.
    EXPECT_FALSE(Preferences::HasKey("k" + std::to_string(j + 1)));
}

}  // namespace

// Faults of the data folder, each on a real database file: the stored values survive every
// one, and a passing condition never moves the file aside.
namespace {

namespace fs = std::filesystem;

// Looks for the name part that a file moved aside gets. Only the folder itself is searched, not
// those below it.
bool AnyDamagedAside(const fs::path& dir) {
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".damaged-") != std::string::npos) return true;
    return false;
}

// The values of the file as another program would read them, without the store's help.
std::string StoredText(const fs::path& file, const std::string& key) {
    sqlite3* db = nullptr;
    // Remains the answer for a missing row, and equally when the file cannot be opened or queried.
    std::string out = "<none>";
    // Opened for reading only, so that looking at the file neither creates it nor changes its
    // values.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            // SQLite turns a number into text here, which is why a stored int 0 compares equal to
            // "0".
            if (sqlite3_step(st) == SQLITE_ROW)
                out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            // Finalizing ends the life of the column's text, so it has to be copied into the
            // result before this.
            sqlite3_finalize(st);
        }
    }
    // Needed after a failed open too, since SQLite usually hands out a handle even then.
    sqlite3_close(db);
    return out;
}

// A database with a setting and one car, closed as a finished run leaves it.
fs::path StoreWithOneCar(const fs::path& dir) {
    fs::path file = dir / Preferences::kFileName;
    Preferences::Open(file);
    Preferences::SetInt("soundState", 0);
    Preferences::SetString("p_Cars", R"({"_carsInfo":[{"Id":5,"backwheel":3,"headwheel":3,"door":1,"hood":-1,"body":0}]})");
    // Closed so that the fault set up by the caller meets a file that this process no longer holds
    // open.
    Preferences::Close();
    return file;
}

// Asks the store and not the file, so it also holds after an Open that returned false but could
// still read. The int default of 1 differs from the stored 0.
void ExpectOneCarRead() {
    EXPECT_EQ(Preferences::GetInt("soundState", 1), 0);
    EXPECT_NE(Preferences::GetString("p_Cars").find(R"("Id":5)"), std::string::npos);
}

// Runs `body` in a child process without root's powers over file modes (as any player runs
// the game); the child's expectations are reported by the child, its exit code by the parent.
template <class Body>
void AsPlainUser(const fs::path& dir, Body body) {
    // The child works on a copy of the process: its change of user and whatever the body does to
    // the store or to captured variables stay there. Only the files and the exit code reach the
    // parent.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Root is not bound by file modes, so the tests that take permissions away would see no
        // failure. The files change owner first, while the process still may do that, and the
        // group is dropped before the user, because afterwards there is no right left to change
        // it.
        if (geteuid() == 0) {
            for (auto& e : fs::recursive_directory_iterator(dir)) (void)!chown(e.path().c_str(), 65534, 65534);
            (void)!chown(dir.c_str(), 65534, 65534);
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        }
        body();
        // Leaves without unwinding, so the child does not run the destructors of the parent's
        // objects, such as its copy of the runner.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Code 1 means a failed expectation in the body, 3 that the user could not be changed; a child
    // ended by a signal fails as well.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// A small file system that can be filled up; empty when this machine does not allow one.
struct SmallDisk {
    fs::path dir;
    bool mounted = false;
    explicit SmallDisk(const fs::path& where) : dir(where / "disk") {
        fs::create_directories(dir);
        // The folder has to exist before something can be mounted on it. Without root the mount is
        // not even tried, and it may be refused to root too; tests look at `mounted` and skip.
        mounted = geteuid() == 0 && mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=512k,mode=0700") == 0;
    }
    ~SmallDisk() {
        // A lazy unmount works even while a file on the disk is open, as when a test stops early
        // with the store still open.
        if (mounted) umount2(dir.c_str(), MNT_DETACH);
    }
    void Fill() {
        std::ofstream f(dir / "filler", std::ios::binary);
        std::string block(4096, 'x');
        // Goes on until a write fails; 512k hold at most 128 of these blocks, fewer with the
        // store's files beside them.
        while (f.write(block.data(), block.size())) {
        }
        f.close();
        // A last few bytes where blocks no longer fit.
        std::ofstream g(dir / "filler2", std::ios::binary);
        while (g.put('x')) g.flush();
    }
    void Free() {
        // Removes the fillers alone, so the store's files are as the full disk left them.
        fs::remove(dir / "filler");
        fs::remove(dir / "filler2");
    }
};

TEST(PreferencesFaults, AFullDiskAtStartKeepsTheFileAndItsValues) {
    TestRunner runner(TestRunner::Options{.preferences = false, .resourcesRoot = {}});
    SmallDisk disk(runner.DataDir());
    if (!disk.mounted) GTEST_SKIP() << "needs root to mount a small tmpfs";
    // The store has to be written while there is still room; the disk is filled only after that.
    fs::path file = StoreWithOneCar(disk.dir);
    disk.Fill();
    LogCapture log;
    // False means that changes will not be stored, not that the values are lost: they can be read
    // right after.
    EXPECT_FALSE(Preferences::Open(file));
    ExpectOneCarRead();
    EXPECT_FALSE(log.Contains("damaged"));
    EXPECT_TRUE(log.Contains("free some space"));
    EXPECT_FALSE(AnyDamagedAside(disk.dir));
    Preferences::SetInt("soundState", 1);  // in memory only
    EXPECT_EQ(Preferences::GetInt("soundState"), 1);
    Preferences::Close();
    disk.Free();
    EXPECT_TRUE(Preferences::Open(file));  // the next start opens it as usual
    // Expects soundState to be 0 again: the 1 set on the full disk lived in memory and went with
    // Close.
    ExpectOneCarRead();
}

TEST(PreferencesFaults, AWriteOnAFullDiskIsKeptAndRetriedWithTheNextOne) {
    TestRunner runner(TestRunner::Options{.preferences = false, .resourcesRoot = {}});
    SmallDisk disk(runner.DataDir());
    if (!disk.mounted) GTEST_SKIP() << "needs root to mount a small tmpfs";
    fs::path file = StoreWithOneCar(disk.dir);
    ASSERT_TRUE(Preferences::Open(file));
    disk.Fill();
    LogCapture log;
    // Large enough that it cannot fit into space still unused inside the store's own file.
    std::string many(64 * 1024, 'c');
    Preferences::SetString("p_Cars", many);
    EXPECT_EQ(Preferences::GetString("p_Cars"), many);
    EXPECT_TRUE(Preferences::HasUnsavedChanges());
    EXPECT_TRUE(log.Contains("kept in memory"));
    EXPECT_NE(StoredText(file, "p_Cars").find(R"("Id":5)"), std::string::npos);  // untouched
    disk.Free();
    Preferences::SetInt("soundState", 1);  // the next write carries the kept one
    EXPECT_FALSE(Preferences::HasUnsavedChanges());
    Preferences::Close();
    ASSERT_TRUE(Preferences::Open(file));
    EXPECT_EQ(Preferences::GetString("p_Cars"), many);
    EXPECT_EQ(Preferences::GetInt("soundState"), 1);
}

TEST(PreferencesFaults, FailedWritesAreRetriedAndNothingStoredIsTouched) {
    // The same on any machine, with the failure injected at the store's write.
    TestRunner runner(TestRunner::Options{.preferences = false, .resourcesRoot = {}});
    fs::path file = StoreWithOneCar(runner.DataDir());
    ASSERT_TRUE(Preferences::Open(file));
    // The rounds build on each other: the first starts from the car text, each later one from the
    // "new ..." text that the round before stored.
    for (int code : {SQLITE_FULL, SQLITE_IOERR, SQLITE_BUSY, SQLITE_READONLY}) {
        std::string before = StoredText(file, "p_Cars");
        // Called with the key of each write; a result other than 0 is taken as the SQLite error of
        // that write.
        Preferences::SetWriteFaultForTesting([code](std::string_view) { return code; });
        Preferences::SetString("p_Cars", "new " + std::to_string(code));
        // A deletion that fails is kept and retried just like a value, so the old row must still
        // be in the file below.
        Preferences::DeleteKey("soundState");
        EXPECT_TRUE(Preferences::HasUnsavedChanges());
        EXPECT_EQ(StoredText(file, "p_Cars"), before) << code;
        EXPECT_EQ(StoredText(file, "soundState"), "0") << code;
        Preferences::SetWriteFaultForTesting({});
        // Writes a different key, to show that any later write takes the waiting value and the
        // waiting deletion along.
        Preferences::SetInt("other", code);
        EXPECT_FALSE(Preferences::HasUnsavedChanges());
        EXPECT_EQ(StoredText(file, "p_Cars"), "new " + std::to_string(code));
        EXPECT_EQ(StoredText(file, "soundState"), "<none>");
        // Puts back the row that the next round expects to find as "0".
        Preferences::SetInt("soundState", 0);
    }
}

TEST(PreferencesFaults, ALockedStoreIsWaitedForThenLeftAlone) {
    TestRunner runner(TestRunner::Options{.preferences = false, .resourcesRoot = {}});
    fs::path file = StoreWithOneCar(runner.DataDir());
    sqlite3* other = nullptr;  // a second copy of the game, holding the database
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // Holds the lock with a change not yet committed, so the store can neither read nor write
    // until the rollback.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                                  "UPDATE prefs SET value = 1 WHERE key = 'soundState';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    LogCapture log;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Preferences::Open(file));
    // Open has to wait for the lock for a while before it gives up, as a short lock may pass.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    // Said once, however many attempts the wait was made of.
    EXPECT_EQ(log.Count("another copy of the game"), 1);
    EXPECT_FALSE(log.Contains("damaged"));
    EXPECT_FALSE(AnyDamagedAside(runner.DataDir()));
    Preferences::SetInt("soundState", 7);
    EXPECT_EQ(Preferences::GetInt("soundState"), 7);
    Preferences::Close();
    // Takes back the uncommitted 1, so the 0 found at the end is neither this value nor the 7 that
    // was set in memory.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(Preferences::Open(file));
    ExpectOneCarRead();
}

TEST(PreferencesFaults, AFileTheUserCannotReadIsNotTakenForDamage) {
    TestRunner runner(TestRunner::Options{.preferences = false, .resourcesRoot = {}});
    fs::path file = StoreWithOneCar(runner.DataDir());
    AsPlainUser(runner.DataDir(), [&] {
        // Done in the child, after the files have changed owner: the owner may change the mode and
        // is then bound by it.
        fs::permissions(file, fs::perms::none);
        LogCapture log;
        EXPECT_FALSE(Preferences::Open(file));
        EXPECT_FALSE(log.Contains("damaged"));
        EXPECT_TRUE(log.Contains("cannot be written"));
        EXPECT_FALSE(AnyDamagedAside(runner.DataDir()));
        Preferences::SetInt("soundState", 1);
        Preferences::Close();
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        // The same file opens once its mode is back, with the stored 0 and not the 1 set in
        // between.
        EXPECT_TRUE(Preferences::Open(file));
        ExpectOneCarRead();
    });
}

TEST(PreferencesFaults, AReadOnlyFolderIsReadAndNotWritten) {
    TestRunner runner(TestRunner::Options{.preferences = false, .resourcesRoot = {}});
    fs::path dir = runner.DataDir() / "ro";
    fs::create_directories(dir);
    fs::path file = StoreWithOneCar(dir);
    AsPlainUser(runner.DataDir(), [&] {
        // Files in the folder can still be found and opened, but none can be created, renamed or
        // removed, which SQLite needs for its journal.
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        LogCapture log;
        // False because nothing can be stored, though the values are still read from the file.
        EXPECT_FALSE(Preferences::Open(file));
        ExpectOneCarRead();
        EXPECT_FALSE(log.Contains("damaged"));
        Preferences::SetInt("soundState", 1);
        Preferences::Close();
        fs::permissions(dir, fs::perms::owner_all);
        EXPECT_TRUE(Preferences::Open(file));
        ExpectOneCarRead();
    });
}

TEST(PreferencesFaults, ADamagedFileThatCannotBeMovedSaysSo) {
    TestRunner runner(TestRunner::Options{.preferences = false, .resourcesRoot = {}});
    fs::path dir = runner.DataDir() / "ro";
    fs::create_directories(dir);
    fs::path file = dir / Preferences::kFileName;
    std::ofstream(file) << std::string(4096, 'z');
    AsPlainUser(runner.DataDir(), [&] {
        // Renaming needs the right to write to the folder, whatever the mode of the file, so the
        // damaged file has to stay where it is.
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        LogCapture log;
        EXPECT_FALSE(Preferences::Open(file));
        EXPECT_TRUE(log.Contains("cannot be moved aside"));
        // The log must not claim a move that did not happen.
        EXPECT_FALSE(log.Contains("moved to"));
        EXPECT_TRUE(fs::exists(file));
    });
}

TEST(PreferencesFaults, ABatchIsStoredWholeOrNotAtAll) {
    TestRunner runner(TestRunner::Options{.preferences = false, .resourcesRoot = {}});
    fs::path file = StoreWithOneCar(runner.DataDir());
    ASSERT_TRUE(Preferences::Open(file));
    // The second write of the batch fails: the first is not stored either.
    Preferences::SetWriteFaultForTesting([](std::string_view key) { return key == "mark" ? SQLITE_FULL : 0; });
    {
        // While a batch is open, writes are seen by reads but reach the file only through Commit,
        // in one piece.
        Preferences::Batch batch;
        Preferences::SetString("p_Cars", "imported");
        Preferences::SetInt("mark", 1);
        EXPECT_EQ(Preferences::GetString("p_Cars"), "imported");  // reads see it at once
        EXPECT_FALSE(batch.Commit());
    }
    EXPECT_NE(StoredText(file, "p_Cars").find(R"("Id":5)"), std::string::npos);
    // Both keys are checked: storing either of them alone would leave half an import behind.
    EXPECT_EQ(StoredText(file, "mark"), "<none>");
    Preferences::SetWriteFaultForTesting({});
    Preferences::SetInt("later", 1);  // and they go in together with the next write
    EXPECT_EQ(StoredText(file, "p_Cars"), "imported");
    EXPECT_EQ(StoredText(file, "mark"), "1");
}

}  // namespace

namespace {

TEST(DataFolder, WithoutHomeTheUsersOwnHomeIsUsedNotASharedFolder) {
    // Copied into strings before the variables are removed, because the pointer from getenv need
    // not outlive that. An unset variable becomes an empty string.
    std::string saved = std::getenv("HOME") ? std::getenv("HOME") : "";
    std::string xdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    unsetenv("HOME");
    // Removed as well, so that the default data folder can only come from the home folder.
    unsetenv("XDG_DATA_HOME");
    const passwd* pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(Paths::HomeDir(), std::filesystem::path(pw->pw_dir));
    EXPECT_EQ(Paths::DefaultDataDir("constructor"), std::filesystem::path(pw->pw_dir) / ".local/share/constructor");
    // A relative path would depend on the current folder, so it is passed over just as a missing
    // HOME is.
    setenv("HOME", "relative/home", 1);  // not a home either
    EXPECT_EQ(Paths::HomeDir(), std::filesystem::path(pw->pw_dir));
    if (!saved.empty()) setenv("HOME", saved.c_str(), 1);
    if (!xdg.empty()) setenv("XDG_DATA_HOME", xdg.c_str(), 1);
}

}  // namespace

namespace {

TEST(DataFolder, APreferencesFileLinkedElsewhereIsNotFollowed) {
    TestRunner runner(TestRunner::Options{.preferences = false, .resourcesRoot = {}});
    auto elsewhere = runner.DataDir() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    // A sound store with known values, so that the refusal below is due to the link and not to
    // what it leads to.
    auto target = StoreWithOneCar(elsewhere);
    auto link = runner.DataDir() / Preferences::kFileName;
    std::filesystem::create_symlink(target, link);
    LogCapture log;
    EXPECT_FALSE(Preferences::Open(link));
    EXPECT_FALSE(log.Contains("damaged"));
    // Kept in memory only; following the link would put the 5 into the other file.
    Preferences::SetInt("soundState", 5);
    Preferences::Close();
    EXPECT_EQ(StoredText(target, "soundState"), "0");  // the file behind the link is untouched
    // The link itself must also stay, neither replaced by a new database nor moved aside.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

}  // namespace

namespace {

// A data folder reached through a link (moved to another disk, or a home under a linked
// /home) is resolved once: the store opens below the real folder and what is saved stays.
TEST(DataFolder, AFolderReachedThroughALinkIsResolvedAndSavesLikeAnyOther) {
    TestRunner runner(TestRunner::Options{.preferences = false, .resourcesRoot = {}});
    const fs::path real = fs::canonical(runner.DataDir()) / "real";
    fs::create_directories(real / "home");
    const fs::path linkedHome = runner.DataDir() / "linked-home";
    fs::create_symlink(real / "home", linkedHome);
    fs::create_directories(real / "disk");
    fs::create_symlink(real / "disk", runner.DataDir() / "linked-disk");
    struct Case {
        fs::path given;
        fs::path expected;
        bool created;  // made by the game, for the user alone
    };
    const Case cases[] = {
        {runner.DataDir() / "linked-disk", real / "disk", false},  // the folder itself a link
        {linkedHome / ".local/share/constructor", real / "home/.local/share/constructor", true},  // a link on the way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.string());
        ASSERT_TRUE(Paths::SetDataDir(c.given));
        EXPECT_EQ(Paths::DataDir(), c.expected);
        struct stat st {};
        ASSERT_EQ(::stat(c.expected.c_str(), &st), 0);
        if (c.created) {
            EXPECT_EQ(st.st_mode & 0777, 0700u);
        }
        LogCapture log;
        ASSERT_TRUE(Preferences::Open(Paths::DataDir() / Preferences::kFileName));
        Preferences::SetString("p_Cars", R"({"_carsInfo":[{"Id":2}]})");
        Preferences::Close();
        EXPECT_FALSE(log.Contains("cannot be written"));
        EXPECT_EQ(StoredText(c.expected / Preferences::kFileName, "p_Cars"), R"({"_carsInfo":[{"Id":2}]})");
    }
    // The resolved folder is checked as any other: one others may write in is refused.
    fs::permissions(real / "disk", fs::perms::owner_all | fs::perms::others_write);
    std::string why;
    EXPECT_FALSE(Paths::SetDataDir(runner.DataDir() / "linked-disk", &why));
    EXPECT_NE(why.find("other users may write"), std::string::npos) << why;
    EXPECT_TRUE(Paths::DataDir().empty());
    ASSERT_TRUE(Paths::SetDataDir(runner.DataDir()));
}

}  // namespace

namespace {

// A database file of another shape than the store's. Without its prefs table (or without one
// of the three columns the store reads) it is damage: moved aside, a fresh store started and
// the reason logged. An empty database is a new store, and extra tables or columns (a later
// version's) are used as they are.
TEST(PreferencesShape, AForeignDatabaseIsMovedAsideAndALaterVersionsIsUsed) {
    struct Case {
        const char* name;
        const char* sql;
        const char* why;  // empty: used as it is
    };
    const Case cases[] = {
        {"another program's", "CREATE TABLE notes(id INTEGER, text);", "no prefs table"},
        {"no kind column", "CREATE TABLE prefs(key TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES('soundState', 0);",
         "no 'kind' column"},
        {"no value column", "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INTEGER);", "no 'value' column"},
        {"no key column", "CREATE TABLE prefs(name TEXT, kind INTEGER, value);", "no 'key' column"},
        {"empty", "PRAGMA user_version = 3;", ""},
        {"a later version's",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value, changed INTEGER);"
         "INSERT INTO prefs VALUES('soundState', 0, 0, 17); CREATE TABLE history(at INTEGER);",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestRunner runner(TestRunner::Options{.preferences = false, .resourcesRoot = {}});
        const fs::path file = runner.DataDir() / Preferences::kFileName;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        LogCapture log;
        EXPECT_TRUE(Preferences::Open(file));
        Preferences::SetInt("IlikeClick", 1);
        EXPECT_FALSE(Preferences::HasUnsavedChanges());
        runner.ReopenPreferences();
        EXPECT_EQ(Preferences::GetInt("IlikeClick"), 1);
        if (*c.why) {
            EXPECT_TRUE(AnyDamagedAside(runner.DataDir()));
            EXPECT_TRUE(log.Contains(c.why)) << c.why;
            EXPECT_TRUE(log.Contains("moved to " + file.string() + ".damaged-"));
            EXPECT_FALSE(log.Contains("check that the file and its folder"));
        } else {
            EXPECT_FALSE(AnyDamagedAside(runner.DataDir()));
            EXPECT_FALSE(log.Contains("damaged"));
        }
    }
    // The later version's values are read as they are.
    TestRunner runner(TestRunner::Options{.preferences = false, .resourcesRoot = {}});
    const fs::path file = runner.DataDir() / Preferences::kFileName;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, cases[5].sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(Preferences::Open(file));
    EXPECT_EQ(Preferences::GetInt("soundState", 1), 0);
}

// A value read as another kind than it is stored as gives the default, with one error line
// a key and a run that names the key and what was used.
TEST(PreferencesShape, AValueOfAnotherKindIsSaidOnceAKey) {
    TestRunner runner;
    Preferences::SetString("soundState", "loud");
    Preferences::SetFloat("Axselerometr", 0.5f);
    LogCapture log;
    EXPECT_EQ(Preferences::GetInt("soundState", 1), 1);
    EXPECT_EQ(Preferences::GetInt("soundState", 1), 1);
    EXPECT_EQ(Preferences::GetInt("Axselerometr", 0), 0);
    EXPECT_EQ(Preferences::GetString("Axselerometr", "none"), "none");
    EXPECT_EQ(log.Count("'soundState' holds a text, not an integer; 1 is used instead"), 1);
    EXPECT_EQ(log.Count("'Axselerometr' holds a decimal number"), 1);
    EXPECT_EQ(Preferences::GetAsText("Axselerometr"), "0.5");
    EXPECT_FALSE(Preferences::GetAsText("missing"));
}

// A write that cannot even start (another program holds the database) says what failed.
TEST(PreferencesShape, AWriteThatCannotStartNamesTheOperation) {
    TestRunner runner(TestRunner::Options{.preferences = false, .resourcesRoot = {}});
    fs::path file = StoreWithOneCar(runner.DataDir());
    ASSERT_TRUE(Preferences::Open(file));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    LogCapture log;
    Preferences::SetInt("soundState", 1);
    EXPECT_TRUE(Preferences::HasUnsavedChanges());
    EXPECT_TRUE(log.Contains("starting a write (BEGIN) on " + file.string() + " failed")) ;
    EXPECT_FALSE(log.Contains("''"));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    Preferences::SetInt("IlikeClick", 1);
    EXPECT_FALSE(Preferences::HasUnsavedChanges());
    EXPECT_EQ(StoredText(file, "soundState"), "1");
}

}  // namespace
