/*
 * Shares the two parts independently: text goes to the SDL clipboard, picture bytes go to the
 * gallery service. A failure in one is logged and does not stop the other, and the returned
 * outcome tells the caller which of them worked.
 */
#include "engine/platform/share_sheet.h"

#include <SDL.h>

#include "engine/core/log.h"
#include "engine/platform/gallery.h"
#include "engine/platform/services.h"
#include "engine/platform/text_checks.h"

namespace engine {

ShareOutcome DesktopShareSheet::Share(std::string_view text, std::string_view pngBytes, std::string_view fileName) {
    ShareOutcome outcome;
    if (!text.empty()) {
        std::string valid = ToValidUtf8(text);
        if (!SDL_WasInit(SDL_INIT_VIDEO)) {
            Log::Warning("Share: the text could not be copied (no window system): ", LogSafe(valid));
        } else if (SDL_SetClipboardText(valid.c_str()) != 0) {
            Log::Warning("Share: the text could not be copied: ", SDL_GetError());
        } else {
            outcome.textCopied = true;
            Log::Info("Share: copied ", valid.size(), " bytes of text to the clipboard");
        }
    }
    if (!pngBytes.empty()) {
        // The gallery is fetched at the time of the call, so a fake installed by a test is used
        // here too. An empty result means that nothing was saved.
        outcome.picture = Services::Gallery().SavePicture(_album, fileName, pngBytes);
        if (outcome.picture) Log::Info("Share: the picture is at ", outcome.picture->string());
        else Log::Warning("Share: the picture could not be saved");
    }
    return outcome;
}

ShareOutcome FakeShareSheet::Share(std::string_view text, std::string_view pngBytes, std::string_view fileName) {
    // Copies the views, which may not outlive the call. Even a call with both parts empty is
    // recorded.
    shared.push_back({std::string(text), std::string(pngBytes), std::string(fileName)});
    ShareOutcome outcome;
    outcome.textCopied = !text.empty();
    if (!pngBytes.empty()) outcome.picture = std::filesystem::path("/fake/Pictures/Constructor") / std::string(fileName);
    return outcome;
}

}  // namespace engine
