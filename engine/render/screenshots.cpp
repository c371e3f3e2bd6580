/*
 * Reads the drawn picture back and saves it as PNG files, once per settled scene load and once per
 * queued request. Request merely stores a tag; EndOfFrame does the reading and writing, so it has
 * to run after drawing. Folder, queue and list of written files share one state.
 */
#include "engine/render/screenshots.h"

#include <cstdio>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/render/render_device.h"

namespace engine {
namespace {
struct ShotState {
    std::filesystem::path folder;
    std::vector<std::string> requests;
    std::vector<std::filesystem::path> written;
    uint64_t settledLoad = 0;  // load count already captured
};
ShotState& S() {
    static ShotState s;
    return s;
}

// Frame 42 of a scene called Menu with the tag "shot" becomes 000042-Menu-shot.png. A path is
// recorded once its save has succeeded.
void Write(RenderDevice* device, const std::string& tag) {
    auto img = device->ReadPixels();
    if (!img) return;
    char frame[32];
    std::snprintf(frame, sizeof frame, "%06llu", static_cast<unsigned long long>(Time::FrameCount()));
    std::string name = std::string(frame) + "-" + (Scenes::ActiveName().empty() ? "none" : Scenes::ActiveName());
    if (!tag.empty()) name += "-" + tag;
    std::filesystem::path p = S().folder / (name + ".png");
    if (SavePng(*img, p.string(), true)) {
        S().written.push_back(p);
        Log::Info("Screenshot ", p.string());
    }
}
}  // namespace

void Screenshots::SetFolder(std::filesystem::path dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) Log::Error("Screenshot folder ", dir.string(), " cannot be made: ", ec.message());
    S().folder = std::move(dir);
}

const std::filesystem::path& Screenshots::Folder() { return S().folder; }
void Screenshots::Request(std::string tag) { S().requests.push_back(std::move(tag)); }
const std::vector<std::filesystem::path>& Screenshots::Written() { return S().written; }

std::optional<Bitmap> Screenshots::ReadScreen() {
    RenderDevice* d = CurrentDevice();
    if (!d) return std::nullopt;
    auto img = d->ReadPixels();
    // Alpha is the fourth byte of each RGBA pixel, hence the start at 3.
    if (img)
        for (size_t i = 3; i < img->rgba.size(); i += 4) img->rgba[i] = 255;
    return img;
}

void Screenshots::EndOfFrame(RenderDevice* device) {
    ShotState& s = S();
    if (!device || s.folder.empty()) {
        // Dropped, not kept, so old requests do not come out once a folder is set.
        s.requests.clear();
        return;
    }
    // A scene under its loading cover has not settled yet; a cover that never goes still
    // gets its picture after a while.
    constexpr float kSettle = 1.0f, kLongestCover = 10.0f;
    const float onScreen = Time::TimeSinceSceneLoad();
    // The load count rises with each load, so a scene gets one settled picture. Still covered at 1
    // second, it waits until the cover goes or 10 seconds have passed.
    if (Scenes::LoadCount() > s.settledLoad && onScreen >= kSettle && (!Scenes::Covered() || onScreen >= kLongestCover)) {
        s.settledLoad = Scenes::LoadCount();
        Write(device, {});
    }
    // An untagged request is named "shot" to keep it apart from the settled picture, which has no
    // tag.
    for (auto& tag : s.requests) Write(device, tag.empty() ? "shot" : tag);
    s.requests.clear();
}

void Screenshots::Reset() {
    // This forgets the folder as well, so nothing is written until SetFolder is called again.
    S() = ShotState{};
}

}  // namespace engine
