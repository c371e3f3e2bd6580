#include "engine/data/paths.h"

#include <cstdlib>
#include <system_error>

#include "engine/core/log.h"

namespace engine {
namespace {
std::filesystem::path& Dir() {
    static std::filesystem::path d;
    return d;
}
}  // namespace

std::filesystem::path Paths::DefaultDataDir(std::string_view appId) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share";
    }
    return base / std::string(appId);
}

bool Paths::SetDataDir(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    Dir() = dir;
    if (ec || !std::filesystem::is_directory(dir)) {
        Log::Error("Data folder ", dir.string(), " cannot be created: ", ec.message());
        return false;
    }
    return true;
}

const std::filesystem::path& Paths::DataDir() { return Dir(); }

}  // namespace engine
