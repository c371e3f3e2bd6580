/*
 * Hands a folder to an external program after two checks, the external-programs switch and then
 * the path; a refusal or failed start is logged and answers false.
 */
#include "engine/platform/folder_opener.h"

#include <system_error>

#include "engine/core/log.h"
#include "engine/platform/process.h"
#include "engine/platform/services.h"
#include "engine/platform/text_checks.h"

namespace engine {

DesktopFolderOpener::DesktopFolderOpener(std::string program) : _program(std::move(program)) {}

// The path stays one element whatever it holds: "/data/my pictures" gives two elements in all, not
// three.
std::vector<std::string> DesktopFolderOpener::Command(const std::filesystem::path& folder) const {
    return {_program, folder.string()};
}

bool DesktopFolderOpener::Open(const std::filesystem::path& folder) {
    // For the log lines only; Command gets the folder itself.
    const std::string shown = LogSafe(folder.string());
    if (!Services::ExternalAllowed()) {
        Log::Info("Not opening the folder ", shown, ": external programs are switched off");
        return false;
    }
    // With an error code is_directory does not throw: a path that cannot be examined counts as no
    // folder and is refused below.
    std::error_code ec;
    // An absolute path cannot be taken for an option or an address by the program.
    if (!folder.is_absolute() || !std::filesystem::is_directory(folder, ec)) {
        Log::Warning("Refusing to open '", shown, "': not an existing folder given by its full path");
        return false;
    }
    std::string error;
    if (!Process::SpawnDetached(Command(folder), error)) {
        Log::Error("Cannot start ", _program, " for the folder ", shown, ": ", error);
        return false;
    }
    Log::Info("Opened the folder ", shown, " with ", _program);
    return true;
}

}  // namespace engine
