#pragma once
// Where user data lives: $XDG_DATA_HOME/<game id>/ (or ~/.local/share/<game id>/), unless
// --data-dir names another folder.

#include <filesystem>
#include <string_view>

namespace engine {

class Paths {
public:
    static std::filesystem::path DefaultDataDir(std::string_view appId);
    // Creates the folder when missing; false (logged) when it cannot be made.
    static bool SetDataDir(const std::filesystem::path& dir);
    static const std::filesystem::path& DataDir();
};

}  // namespace engine
