/*
 * Reads the record file in one go, checks it, and returns its text as valid UTF-8. Each outcome
 * sets _failed and _log together, which the base class's Call() hands out on later calls through
 * LogText(). A missing file is an ordinary empty result; a missing data folder or an unreadable
 * file counts as failure.
 */
#include "engine/platform/legacy_saves.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/log.h"
#include "engine/data/paths.h"
#include "engine/platform/text_checks.h"

namespace engine {

std::string FileLegacySaves::ReadRecords() {
    // Cleared first, so an earlier failure does not colour this read.
    _failed = false;
    std::filesystem::path file = _file;
    if (file.empty()) {
        if (Paths::DataDir().empty()) {
            _failed = true;
            _log = "legacy saves: there is no data folder";
            Log::Warning(_log);
            return {};
        }
        file = Paths::DataDir() / kFileName;
    }
    auto fail = [&](const std::string& why) {
        _failed = true;
        _log = "legacy saves: " + file.string() + " " + why;
        Log::Error(_log);
        return std::string{};
    };
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a named pipe; the type
    // check then refuses it.
    int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Not an error: most players never had the earlier edition. The caller logs LogText().
        if (errno == ENOENT) {
            _log = "legacy saves: no file at " + file.string();
            return {};
        }
        if (errno == ELOOP) return fail("is a symbolic link; not followed, not read");
        return fail(std::string("cannot be opened: ") + std::strerror(errno));
    }
    struct stat st {};
    // Asks the open descriptor, not the path, so the file checked is the one read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("is not a regular file; not read");
    }
    if (static_cast<unsigned long long>(st.st_size) > kMaxBytes) {
        ::close(fd);
        return fail("is larger than " + std::to_string(kMaxBytes) + " bytes; not read");
    }
    std::string bytes;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, because close may change errno.
            int err = errno;
            ::close(fd);
            return fail(std::string("could not be read: ") + std::strerror(err));
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<size_t>(n));
        // Checked again because the file can grow after fstat; at most one buffer beyond the limit
        // is held.
        if (bytes.size() > kMaxBytes) {
            ::close(fd);
            return fail("is larger than " + std::to_string(kMaxBytes) + " bytes; not read");
        }
    }
    ::close(fd);
    size_t replaced = 0;
    std::string text = ToValidUtf8(bytes, &replaced);
    // Counts the bytes as read, before replacements change the length.
    _log = "legacy saves: read " + std::to_string(bytes.size()) + " bytes from " + file.string();
    if (replaced > 0) {
        _log += "; " + std::to_string(replaced) + " invalid UTF-8 sequences replaced";
        Log::Warning(_log);
    }
    return text;
}

}  // namespace engine
