#pragma once
// Starting an installed sibling game with a hand-over text.
//
//   if (!engine::Services::AppLauncher().Launch("sibling-game", handOver))
//       engine::Services::UrlOpener().Open(storeUrl);
//
// The program is found by its executable name on PATH and started with the hand-over text
// as its one argument (an argument vector, no shell). Everything is refused while
// Services::ExternalAllowed() is false.
//
// An installed application is found by its desktop entry instead:
//
//   launcher.LaunchApp("org.example.Game", {"--hand-over", text});
//
// looks for applications/org.example.Game.desktop in the XDG data folders ($XDG_DATA_HOME,
// then $XDG_DATA_DIRS) and starts its Exec program, field codes removed, with the arguments
// appended: an argument vector, never a shell.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AppLauncher {
public:
    virtual ~AppLauncher() = default;
    virtual bool IsInstalled(std::string_view executable) = 0;
    // False when the program is absent, not allowed or could not be started (logged).
    virtual bool Launch(std::string_view executable, std::string_view handOver) = 0;
    // False when no desktop entry of that id is installed, its Exec is unusable, it is not
    // allowed or could not be started (logged).
    virtual bool LaunchApp(std::string_view appId, const std::vector<std::string>& args) = 0;
};

// The applications/<appId>.desktop of the first XDG data folder that has one.
std::optional<std::filesystem::path> FindDesktopEntry(std::string_view appId);
// The argument vector of a desktop entry's Exec key (in its [Desktop Entry] group), with the
// entry's quoting and escapes undone and the field codes (%f, %U, ...) removed; nothing when
// there is no usable Exec.
std::optional<std::vector<std::string>> DesktopEntryCommand(std::string_view entryText);

class DesktopAppLauncher final : public AppLauncher {
public:
    bool IsInstalled(std::string_view executable) override;
    bool Launch(std::string_view executable, std::string_view handOver) override;
    bool LaunchApp(std::string_view appId, const std::vector<std::string>& args) override;
};

// `installed` names the programs that are there; every launch asked for is recorded (those
// of absent programs too).
class FakeAppLauncher final : public AppLauncher {
public:
    bool IsInstalled(std::string_view executable) override;
    bool Launch(std::string_view executable, std::string_view handOver) override;

    std::vector<std::string> installed;
    struct Launched {
        std::string executable, handOver;
        bool started;
    };
    std::vector<Launched> launches;
    // Desktop entries that are there, and every LaunchApp asked for.
    std::vector<std::string> installedApps;
    struct AppLaunched {
        std::string appId;
        std::vector<std::string> args;
        bool started;
    };
    std::vector<AppLaunched> appLaunches;
    bool LaunchApp(std::string_view appId, const std::vector<std::string>& args) override;
};

}  // namespace engine
