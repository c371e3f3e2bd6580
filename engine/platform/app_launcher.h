#pragma once
// Starting an installed sibling game with a hand-over text.
//
//   if (!engine::Services::AppLauncher().Launch("sibling-game", handOver))
//       engine::Services::UrlOpener().Open(storeUrl);
//
// The program is found by its executable name on PATH and started with the hand-over text
// as its one argument (an argument vector, no shell). Everything is refused while
// Services::ExternalAllowed() is false.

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
};

class DesktopAppLauncher final : public AppLauncher {
public:
    bool IsInstalled(std::string_view executable) override;
    bool Launch(std::string_view executable, std::string_view handOver) override;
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
};

}  // namespace engine
