#pragma once
// Starting other programs: an argument vector handed to posix_spawn, never a shell, so no
// character of an argument can turn into a command or an option of another program.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Process {
public:
    // Starts argv[0] with argv (argv[0] is looked up on PATH when it holds no '/'), stdin
    // from /dev/null, default signal handling. The child is reaped by a waiter thread as
    // soon as it ends, so it never lingers as a zombie; the caller does not wait for it.
    // False, with the reason in error, when it could not be started.
    static bool SpawnDetached(const std::vector<std::string>& argv, std::string& error);

    // The executable file `name` in one of PATH's folders (empty entries skipped), or
    // nothing. Names holding a '/' or starting with '-' are never looked up.
    static std::optional<std::filesystem::path> FindOnPath(std::string_view name);
};

}  // namespace engine
