/*
 * Saves pictures into an album folder below the user's pictures folder. SavePicture checks both
 * names, has PicturesFolder work out the base from the user-dirs file or a default, writes a
 * temporary file, renames it and reports the result to ScanMedia. Each failure is logged and gives
 * an empty result, and a failed write or rename also tries to remove the temporary file.
 */
#include "engine/platform/gallery.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/log.h"
#include "engine/data/paths.h"
#include "engine/platform/text_checks.h"

namespace engine {
namespace {
std::filesystem::path Home() {
    std::filesystem::path home = Paths::HomeDir();
    return home.empty() ? std::filesystem::path("/nonexistent") : home;
}

bool EnsureFolder(const std::filesystem::path& dir) {
    std::string why;
    if (Paths::MakePrivateDirs(dir, why)) return true;
    Log::Error("Cannot create the folder ", dir.string(), ": ", why);
    return false;
}
}  // namespace

std::optional<std::filesystem::path> PicturesDirFromUserDirs(std::string_view text,
                                                             const std::filesystem::path& home) {
    // Not returned at the first match: a later valid line replaces an earlier one, and an unusable
    // line leaves the earlier result in place.
    std::optional<std::filesystem::path> found;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        std::string_view l = std::string_view(line).substr(start);
        constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
        if (!l.starts_with(kKey)) continue;
        std::string_view v = l.substr(kKey.size());
        size_t end = v.find_last_not_of(" \t\r");
        // If only blanks follow the equals sign, the value becomes empty and the next test skips
        // the line.
        v = v.substr(0, end == std::string_view::npos ? 0 : end + 1);
        // A single quote character would pass as both front and back, and the size minus 2 below
        // would then wrap around.
        if (v.size() < 2 || v.front() != '"' || v.back() != '"') continue;
        v = v.substr(1, v.size() - 2);
        std::string value;
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i] == '\\' && i + 1 < v.size()) ++i;
            value += v[i];
        }
        // The format allows exactly these two forms.
        if (value == "$HOME" || value.starts_with("$HOME/")) {
            // 5 is the length of $HOME. The slashes must go, since joining a path with an absolute
            // one discards the left side: "$HOME//Pics" leaves "Pics" and gives home / "Pics", not
            // "/Pics".
            std::string rest = value.substr(5);
            while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
            found = rest.empty() ? home : home / rest;
        } else if (value.starts_with("/")) {
            found = std::filesystem::path(value);
        }
    }
    return found;
}

bool IsPlainFileName(std::string_view name) {
    // 255 bytes is the usual Linux limit for one name; "." and ".." would name folders.
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    // The cast keeps UTF-8 names valid: where char is signed, their bytes are negative and would
    // count as control characters.
    for (char c : name)
        if (c == '/' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

std::filesystem::path DesktopGallery::PicturesFolder() {
    std::filesystem::path home = Home();
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is treated as unset.
    std::filesystem::path configDir = config && *config == '/' ? std::filesystem::path(config) : home / ".config";
    std::filesystem::path folder = home / "Pictures";
    std::ifstream in(configDir / "user-dirs.dirs");
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        if (auto named = PicturesDirFromUserDirs(text.str(), home)) folder = *named;
    }
    // The path is returned even if the folder could not be made. SavePicture notices that when it
    // creates the album folder below it.
    EnsureFolder(folder);
    return folder;
}

std::optional<std::filesystem::path> DesktopGallery::SavePicture(std::string_view album, std::string_view fileName,
                                                                 std::string_view bytes) {
    if (!IsPlainFileName(album) || !IsPlainFileName(fileName)) {
        Log::Error("Not saving a picture as '", LogSafe(album), "/", LogSafe(fileName), "': not a plain name");
        return std::nullopt;
    }
    std::filesystem::path dir = PicturesFolder() / std::string(album);
    if (!EnsureFolder(dir)) return std::nullopt;
    std::filesystem::path target = dir / std::string(fileName);
    // Written beside, then renamed: a gallery never shows half a picture.
    std::filesystem::path part = dir / ("." + std::string(fileName) + ".part");
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Pushes the buffered bytes out now, so that a write error shows in the test below and not
        // unseen when the stream closes.
        out.flush();
        if (!out) {
            Log::Error("Cannot write the picture ", target.string(), " in ", dir.string(), ": ", std::strerror(errno));
            std::error_code ec;
            std::filesystem::remove(part, ec);
            return std::nullopt;
        }
    }
    std::error_code ec;
    // The block above has closed the file by now. Both names lie in the same folder, so the rename
    // stays within one file system, and it replaces an existing picture of that name.
    std::filesystem::rename(part, target, ec);
    if (ec) {
        Log::Error("Cannot save the picture ", target.string(), ": ", ec.message());
        // Reuses ec and overwrites it, which is why the message is logged first.
        std::filesystem::remove(part, ec);
        return std::nullopt;
    }
    Log::Info("Saved a picture of ", bytes.size(), " bytes to ", target.string());
    ScanMedia(target);
    return target;
}

void DesktopGallery::ScanMedia(const std::filesystem::path& file) {
    Log::Info("Media scanner: nothing to tell on the desktop about ", file.string());
}

std::optional<std::filesystem::path> FakeGallery::SavePicture(std::string_view album, std::string_view fileName,
                                                              std::string_view bytes) {
    // Applies the same name rules as the desktop gallery, so a bad name fails in tests too. The
    // bytes are kept in memory, and only accepted pictures are recorded.
    if (fail || !IsPlainFileName(album) || !IsPlainFileName(fileName)) return std::nullopt;
    saved.push_back({std::string(album), std::string(fileName), std::string(bytes)});
    std::filesystem::path path = folder / std::string(album) / std::string(fileName);
    ScanMedia(path);
    return path;
}

}  // namespace engine
