#pragma once
// Where the program's resources and translations are: in the folder given with --resources,
// next to the program (a build tree), or where `make install` and the package put them
// (<prefix>/share/constructor and <prefix>/share/locale beside <prefix>/bin).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct GameFolders {
    std::filesystem::path resources;  // holds manifest.json
    std::filesystem::path locale;     // holds <lang>/LC_MESSAGES/constructor.mo
};

struct FolderLayout {
    std::filesystem::path programDir;
    std::filesystem::path resourcesFlag;  // --resources; empty: look for them
    // Relative to programDir, as the build installs them.
    std::filesystem::path installedResources = "../share/constructor";
    std::filesystem::path installedLocale = "../share/locale";
};

// The first resource folder with a manifest, and the translations that go with it: inside the
// resources, next to the program, or installed. Nothing when no candidate has a manifest;
// `tried` then lists the folders looked at. A --resources folder is the only candidate for the
// resources (a mistyped one must not quietly run another copy of the game).
std::optional<GameFolders> FindGameFolders(const FolderLayout& layout, std::vector<std::filesystem::path>* tried = nullptr);

}  // namespace app
