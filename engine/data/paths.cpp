#include "engine/data/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {
std::filesystem::path& Dir() {
    static std::filesystem::path d;
    return d;
}
}  // namespace

std::filesystem::path Paths::HomeDir() {
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return home;
    // Without HOME (a service, a cron job, `env -i`) the password database knows the home;
    // falling back to a shared folder such as /tmp would put the data where others can reach it.
    std::vector<char> buf(16384);
    // The strings in pw point into buf, so the result must become a path before buf goes. A user
    // without an entry gives return value 0 with found still null.
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

std::filesystem::path Paths::DefaultDataDir(std::string_view appId) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored; "/data" with id "game" gives "/data/game".
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / std::string(appId);
    std::filesystem::path home = HomeDir();
    if (home.empty()) return {};
    return home / ".local" / "share" / std::string(appId);
}

bool Paths::MakePrivateDirs(const std::filesystem::path& dir, std::string& why) {
    std::filesystem::path sofar;
    for (const auto& part : dir) {
        sofar /= part;
        if (sofar == sofar.root_path()) continue;
        // Parents that exist keep their mode; 0700 applies only to folders made here.
        if (::mkdir(sofar.c_str(), 0700) == 0 || errno == EEXIST) continue;
        why = "cannot create " + sofar.string() + ": " + std::strerror(errno);
        return false;
    }
    // EEXIST is also the answer for a plain file, so the last part still has to be checked.
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        why = dir.string() + " is not a folder";
        return false;
    }
    return true;
}

std::string Paths::OwnFolderProblem(const std::filesystem::path& dir) {
    struct stat st {};
    // stat follows a symbolic link: the folder it leads to is what must be the user's own.
    if (::stat(dir.c_str(), &st) != 0) return std::string("it cannot be examined: ") + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return "it is not a folder";
    if (st.st_uid != geteuid())
        return "it belongs to user id " + std::to_string(st.st_uid) + ", not to you (" + std::to_string(geteuid()) + ")";
    if (st.st_mode & S_IWOTH) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%03o", unsigned(st.st_mode & 0777));
        return std::string("other users may write in it (mode ") + mode + ")";
    }
    return {};
}

bool Paths::SetDataDir(const std::filesystem::path& dir, std::string* why) {
    std::string problem;
    std::filesystem::path resolved;
    if (dir.empty()) {
        problem = "there is no home folder (HOME is unset and the user has none); name one with --data-dir";
    } else if (MakePrivateDirs(dir, problem)) {
        // Resolved once, here: a link anywhere on the way (a moved home, /home itself a link)
        // leads to the same folder every time, and the files below it are opened by a path
        // with no link in it, so only a link put in place of a file is ever refused.
        if (char* real = ::realpath(dir.c_str(), nullptr)) {
            resolved = real;
            std::free(real);
            problem = OwnFolderProblem(resolved);
        } else {
            problem = std::string("its real path cannot be found: ") + std::strerror(errno);
        }
    }
    Dir() = problem.empty() ? resolved : std::filesystem::path{};
    if (problem.empty()) return true;
    Log::Error("Data folder ", dir.string(), " cannot be used: ", problem);
    if (why) *why = problem;
    return false;
}

const std::filesystem::path& Paths::DataDir() { return Dir(); }

}  // namespace engine
