#pragma once
// One running copy of the game per data folder. Each copy keeps the collection in memory and
// writes it whole, so two at once would drop each other's prize cars. The first copy holds an
// exclusive lock on a file in the data folder (the kernel lets go of it when the process ends,
// however it ends, so no stale lock is ever left) and listens on a datagram socket beside it;
// a later start finds the lock taken, asks the running copy to come to the front, and stops.

#include <filesystem>
#include <string>

namespace engine {

class OneCopy {
public:
    static constexpr const char* kLockName = "constructor.lock";
    static constexpr const char* kSocketName = "constructor.sock";
    static constexpr const char* kRaise = "raise";

    enum class Outcome {
        First,           // this is the one copy: the lock is held until Release or the process ends
        AlreadyRunning,  // another copy holds the folder; it was asked to raise its window
        Failed,          // the lock file cannot be made or locked (why says so)
    };
    // Takes the folder for this process, or finds it taken and sends the copy there "raise".
    // Once per run: a second call finds the folder taken, by this process.
    static Outcome Take(const std::filesystem::path& dataDir, std::string& why);
    // True once for every "raise" a later start sent since the last call; never waits.
    static bool RaiseAsked();
    // Lets go of the lock and the socket (the end of the run, or a test).
    static void Release();
};

}  // namespace engine
