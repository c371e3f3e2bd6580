#pragma once
// The user's picture gallery: the pictures folder of the XDG user-dirs convention.
//
//   auto saved = engine::Services::Gallery().SavePicture("Constructor", "car-0001.png", png);

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Gallery {
public:
    virtual ~Gallery() = default;
    // The pictures folder, created when missing.
    virtual std::filesystem::path PicturesFolder() = 0;
    // Writes the bytes to <pictures>/<album>/<fileName> (the album folder is created; a file
    // of that name is replaced) and runs the media scanner step. The album and the file name
    // are single names: no '/', not "." or "..". The path, or nothing (logged).
    virtual std::optional<std::filesystem::path> SavePicture(std::string_view album, std::string_view fileName,
                                                             std::string_view bytes) = 0;
    // Tells the system's media index about a new file. On the desktop there is none: logs.
    virtual void ScanMedia(const std::filesystem::path& file) = 0;
};

// XDG_PICTURES_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config), else ~/Pictures.
class DesktopGallery final : public Gallery {
public:
    std::filesystem::path PicturesFolder() override;
    std::optional<std::filesystem::path> SavePicture(std::string_view album, std::string_view fileName,
                                                     std::string_view bytes) override;
    void ScanMedia(const std::filesystem::path& file) override;
};

// Keeps saved pictures in memory and records scans; nothing touches the disk.
class FakeGallery final : public Gallery {
public:
    std::filesystem::path PicturesFolder() override { return folder; }
    std::optional<std::filesystem::path> SavePicture(std::string_view album, std::string_view fileName,
                                                     std::string_view bytes) override;
    void ScanMedia(const std::filesystem::path& file) override { scanned.push_back(file); }

    struct Picture {
        std::string album, fileName, bytes;
    };
    std::filesystem::path folder = "/fake/Pictures";
    std::vector<Picture> saved;
    std::vector<std::filesystem::path> scanned;
    bool fail = false;  // SavePicture answers nothing
};

// The pictures folder a user-dirs.dirs text names ("$HOME/..." or an absolute path, in
// double quotes, the last line winning), or nothing.
std::optional<std::filesystem::path> PicturesDirFromUserDirs(std::string_view userDirs,
                                                             const std::filesystem::path& home);
// True for a usable single file or folder name.
bool IsPlainFileName(std::string_view name);

}  // namespace engine
