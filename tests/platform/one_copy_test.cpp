// One copy per data folder: the first takes it, a later start (another process) finds it
// taken and sends the first a "raise", and once the first is gone, however it went, the
// folder is free again.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/platform/one_copy.h"

using engine::OneCopy;
namespace fs = std::filesystem;

namespace {

// Take() in a child process; its outcome as the exit code.
int TakeInChild(const fs::path& dir) {
    pid_t child = fork();
    if (child == 0) {
        std::string why;
        _exit(static_cast<int>(OneCopy::Take(dir, why)));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(OneCopy, ASecondStartFindsTheFolderTakenAndAsksTheFirstToRaise) {
    const fs::path dir = fs::temp_directory_path() / ("constructor-one-copy-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string why;
    ASSERT_EQ(OneCopy::Take(dir, why), OneCopy::Outcome::First) << why;
    EXPECT_FALSE(OneCopy::RaiseAsked());
    EXPECT_EQ(TakeInChild(dir), static_cast<int>(OneCopy::Outcome::AlreadyRunning));
    EXPECT_EQ(TakeInChild(dir), static_cast<int>(OneCopy::Outcome::AlreadyRunning));
    EXPECT_TRUE(OneCopy::RaiseAsked());  // both asks, seen at once
    EXPECT_FALSE(OneCopy::RaiseAsked());
    OneCopy::Release();
    EXPECT_FALSE(fs::exists(dir / OneCopy::kSocketName));
    EXPECT_EQ(TakeInChild(dir), static_cast<int>(OneCopy::Outcome::First));

    // A copy killed while it holds the folder leaves no lock behind, and its socket's name
    // is taken over by the next (the child above left its own behind, too).
    fs::remove(dir / OneCopy::kSocketName);
    pid_t holder = fork();
    if (holder == 0) {
        std::string w;
        if (OneCopy::Take(dir, w) != OneCopy::Outcome::First) _exit(1);
        pause();
        _exit(0);
    }
    while (!fs::exists(dir / OneCopy::kSocketName)) usleep(1000);
    EXPECT_EQ(TakeInChild(dir), static_cast<int>(OneCopy::Outcome::AlreadyRunning));
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    ASSERT_EQ(OneCopy::Take(dir, why), OneCopy::Outcome::First) << why;
    EXPECT_EQ(TakeInChild(dir), static_cast<int>(OneCopy::Outcome::AlreadyRunning));
    EXPECT_TRUE(OneCopy::RaiseAsked());
    OneCopy::Release();

    // A lock file planted as a link is not followed.
    fs::remove(dir / OneCopy::kLockName);
    fs::create_symlink(dir / "elsewhere", dir / OneCopy::kLockName);
    EXPECT_EQ(OneCopy::Take(dir, why), OneCopy::Outcome::Failed);
    EXPECT_FALSE(fs::exists(dir / "elsewhere"));
    fs::remove_all(dir);
}

}  // namespace
