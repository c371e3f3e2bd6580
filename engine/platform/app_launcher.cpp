#include "engine/platform/app_launcher.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/platform/process.h"
#include "engine/platform/services.h"
#include "engine/platform/text_checks.h"

namespace engine {

bool DesktopAppLauncher::IsInstalled(std::string_view executable) {
    return Process::FindOnPath(executable).has_value();
}

bool DesktopAppLauncher::Launch(std::string_view executable, std::string_view handOver) {
    if (!Services::ExternalAllowed()) {
        Log::Info("Not starting ", LogSafe(executable), ": external programs are switched off");
        return false;
    }
    auto path = Process::FindOnPath(executable);
    if (!path) {
        Log::Info("The program ", LogSafe(executable), " is not installed");
        return false;
    }
    std::string error;
    if (!Process::SpawnDetached({path->string(), std::string(handOver)}, error)) {
        Log::Error("Cannot start ", path->string(), ": ", error);
        return false;
    }
    Log::Info("Started ", path->string(), " with a hand-over of ", handOver.size(), " bytes");
    return true;
}

bool FakeAppLauncher::IsInstalled(std::string_view executable) {
    return std::find(installed.begin(), installed.end(), executable) != installed.end();
}

bool FakeAppLauncher::Launch(std::string_view executable, std::string_view handOver) {
    bool started = IsInstalled(executable);
    launches.push_back({std::string(executable), std::string(handOver), started});
    return started;
}

}  // namespace engine
