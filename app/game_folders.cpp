/*
 * Candidate folders are tried in a fixed order, and the first with a manifest settles the
 * resources. The translations are then searched for separately, starting inside that folder, so
 * the two may come from different places.
 */
#include "app/game_folders.h"

#include <system_error>

namespace app {

namespace {

// With the error code an unreadable path counts as having no manifest instead of throwing.
bool HasManifest(const std::filesystem::path& dir) {
    std::error_code ec;
    return std::filesystem::is_regular_file(dir / "manifest.json", ec);
}

bool IsFolder(const std::filesystem::path& dir) {
    std::error_code ec;
    return std::filesystem::is_directory(dir, ec);
}

}  // namespace

std::optional<GameFolders> FindGameFolders(const FolderLayout& layout, std::vector<std::filesystem::path>* tried) {
    const std::filesystem::path& bin = layout.programDir;
    std::vector<std::filesystem::path> resourceCandidates;
    if (!layout.resourcesFlag.empty())
        resourceCandidates = {layout.resourcesFlag};
    else
        resourceCandidates = {bin / "Resources", (bin / layout.installedResources).lexically_normal()};

    for (const auto& resources : resourceCandidates) {
        // Recorded before the check, so on success the list ends with the accepted folder.
        if (tried) tried->push_back(resources);
        if (!HasManifest(resources)) continue;
        GameFolders found{resources, {}};
        // Normalising works on the text alone: /usr/bin with ../share/locale becomes
        // /usr/share/locale.
        for (const auto& locale : {resources / "locale", bin / "locale", (bin / layout.installedLocale).lexically_normal()}) {
            if (IsFolder(locale)) {
                found.locale = locale;
                break;
            }
        }
        // None at all: gettext finds no catalogue there and every text falls back to its term.
        if (found.locale.empty()) found.locale = bin / "locale";
        return found;
    }
    return std::nullopt;
}

}  // namespace app
