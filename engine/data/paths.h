#pragma once
// Where user data lives: $XDG_DATA_HOME/<game id>/ (or ~/.local/share/<game id>/), unless
// --data-dir names another folder. The folder must be the user's own: owned by them and not
// writable by others (it may be a symbolic link to such a folder, as people move data to
// another disk). What the program creates there it creates for the user alone.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class Paths {
public:
    // $HOME when it is an absolute path, else the home of the user in the password database;
    // empty when neither is known.
    static std::filesystem::path HomeDir();
    // Empty when there is no home to put it under.
    static std::filesystem::path DefaultDataDir(std::string_view appId);
    // Creates the folder when missing, resolves its links once and checks that the folder it
    // leads to is the user's own; DataDir() is then that resolved path. False (logged, and
    // `why` filled when given) when it cannot be made or is not.
    static bool SetDataDir(const std::filesystem::path& dir, std::string* why = nullptr);
    static const std::filesystem::path& DataDir();

    // Makes the folder and its missing parents with mode 0700; false with `why` otherwise.
    static bool MakePrivateDirs(const std::filesystem::path& dir, std::string& why);
    // Why the folder may not hold the user's data ("" when it may).
    static std::string OwnFolderProblem(const std::filesystem::path& dir);
};

}  // namespace engine
