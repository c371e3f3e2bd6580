#pragma once
// Screen read-back and the --screenshots folder: one PNG when a scene has settled after
// loading (a second of game time on screen, and its loading cover gone) and one per request, named
// <frame, six digits>-<scene name>.png (a request adds its tag).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/image.h"

namespace engine {

class RenderDevice;

class Screenshots {
public:
    static void SetFolder(std::filesystem::path dir);
    static const std::filesystem::path& Folder();
    // Captured at the end of this frame.
    static void Request(std::string tag = {});
    // The picture drawn so far (24-bit: alpha is opaque); nothing without a drawing device.
    // Call it at the end of a frame (an EndOfFrame wait) to get the whole frame.
    static std::optional<Bitmap> ReadScreen();
    static const std::vector<std::filesystem::path>& Written();

    // Frame loop: after the draw pass, before the picture is presented.
    static void EndOfFrame(RenderDevice* device);
    static void Reset();
};

}  // namespace engine
