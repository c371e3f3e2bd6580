#pragma once
// Showing a folder of the user's in the desktop's file manager.
//
//   engine::Services::FolderOpener().Open(dataDir / "my-pictures");
//
// Only an existing folder, given as an absolute path, is opened; everything is refused while
// Services::ExternalAllowed() is false (--no-external).

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

class FolderOpener {
public:
    virtual ~FolderOpener() = default;
    // True when the folder was handed on (not that a window showed it). Main thread.
    virtual bool Open(const std::filesystem::path& folder) = 0;
};

// The desktop form: starts xdg-open (or the program given) with the folder as its one
// argument, never through a shell.
class DesktopFolderOpener final : public FolderOpener {
public:
    explicit DesktopFolderOpener(std::string program = "xdg-open");
    bool Open(const std::filesystem::path& folder) override;
    // The argument vector Open starts: {program, folder}.
    std::vector<std::string> Command(const std::filesystem::path& folder) const;

private:
    std::string _program;
};

// Records every folder asked for and answers `result`.
class FakeFolderOpener final : public FolderOpener {
public:
    bool Open(const std::filesystem::path& folder) override {
        opened.push_back(folder);
        return result;
    }
    std::vector<std::filesystem::path> opened;
    bool result = true;
};

}  // namespace engine
