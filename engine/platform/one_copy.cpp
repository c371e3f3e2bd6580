#include "engine/platform/one_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/log.h"

namespace engine {
namespace {

struct CopyState {
    int lock = -1;
    int socket = -1;
    std::filesystem::path socketPath;
};
CopyState& C() {
    static CopyState c;
    return c;
}

// The socket's address; false when the path does not fit (a deep data folder): the copies
// then keep to one at a time by the lock alone.
bool AddressOf(const std::filesystem::path& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const std::string& s = path.native();
    if (s.size() + 1 > sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    return true;
}

void AskToRaise(const std::filesystem::path& socketPath) {
    sockaddr_un addr{};
    if (!AddressOf(socketPath, addr)) return;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    // A copy that is not listening (its socket did not fit, or it is just starting) is not
    // asked; it keeps running as it is.
    (void)::sendto(fd, OneCopy::kRaise, std::strlen(OneCopy::kRaise), 0, reinterpret_cast<sockaddr*>(&addr),
                   sizeof addr);
    ::close(fd);
}

void Listen(CopyState& c, const std::filesystem::path& socketPath) {
    sockaddr_un addr{};
    if (!AddressOf(socketPath, addr)) {
        Log::Info("One copy: the folder's path is too long for a socket; a second start is stopped but cannot "
                  "bring this window to the front");
        return;
    }
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    // Whatever is at the socket's name was left by a copy that has ended: the lock is ours.
    ::unlink(socketPath.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        Log::Warning("One copy: cannot listen at ", socketPath.string(), ": ", std::strerror(errno));
        ::close(fd);
        return;
    }
    c.socket = fd;
    c.socketPath = socketPath;
}

}  // namespace

OneCopy::Outcome OneCopy::Take(const std::filesystem::path& dataDir, std::string& why) {
    CopyState& c = C();
    const std::filesystem::path lockPath = dataDir / kLockName;
    // Never through a link: the lock stays in the data folder.
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        why = "cannot open " + lockPath.string() + ": " + std::strerror(errno);
        return Outcome::Failed;
    }
    int rc;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            AskToRaise(dataDir / kSocketName);
            return Outcome::AlreadyRunning;
        }
        why = "cannot lock " + lockPath.string() + ": " + std::strerror(err);
        return Outcome::Failed;
    }
    c.lock = fd;
    Listen(c, dataDir / kSocketName);
    return Outcome::First;
}

bool OneCopy::RaiseAsked() {
    CopyState& c = C();
    if (c.socket < 0) return false;
    bool asked = false;
    char buf[64];
    for (;;) {
        const ssize_t n = ::recv(c.socket, buf, sizeof buf, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;  // nothing more waiting
        }
        asked |= static_cast<size_t>(n) == std::strlen(kRaise) && std::memcmp(buf, kRaise, n) == 0;
    }
    return asked;
}

void OneCopy::Release() {
    CopyState& c = C();
    if (c.socket >= 0) {
        ::close(c.socket);
        ::unlink(c.socketPath.c_str());
        c.socket = -1;
        c.socketPath.clear();
    }
    if (c.lock >= 0) {
        ::close(c.lock);  // the lock goes with its last descriptor
        c.lock = -1;
    }
}

}  // namespace engine
