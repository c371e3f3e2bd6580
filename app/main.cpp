// The program: parses the flags, sets up the engine and its data, registers the start-up
// hooks and component types, and runs the frame loop.

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/options.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scenes.h"
#include "engine/data/data.h"
#include "engine/data/paths.h"
#include "engine/data/preferences.h"
#include "engine/data/resource_store.h"

namespace {

constexpr const char* kAppId = "constructor";
constexpr const char* kFirstScene = "PacksScene";

std::filesystem::path ExecutableDir() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : p.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto parsed = app::ParseOptions(args, error);
    if (!parsed) {
        std::fprintf(stderr, "constructor: %s\n%s", error.c_str(), app::Usage().c_str());
        return 2;
    }
    const app::Options& opt = *parsed;
    if (opt.help) {
        std::fputs(app::Usage().c_str(), stdout);
        return 0;
    }

    std::filesystem::path dataDir =
        opt.dataDir.empty() ? engine::Paths::DefaultDataDir(kAppId) : std::filesystem::path(opt.dataDir);
    engine::Paths::SetDataDir(dataDir);
    engine::Log::OpenFile((dataDir / "constructor.log").string());
    engine::Log::Info("constructor starting, data folder ", dataDir.string());

    if (opt.seed) engine::Random::Seed(*opt.seed);
    engine::Preferences::Open(dataDir / engine::Preferences::kFileName);

    std::filesystem::path resources =
        opt.resources.empty() ? ExecutableDir() / "Resources" : std::filesystem::path(opt.resources);
    engine::InstallDataServices();
    engine::ResourceStore::SetRoot(resources);

    // The game's scenes arrive with their subsystems; until then the first scene is empty.
    if (!engine::Scenes::Exists(kFirstScene)) engine::Scenes::Register(kFirstScene, [] {});

    engine::Engine::Start(opt.startScene.empty() ? kFirstScene : opt.startScene);
    uint64_t frames = opt.frames.value_or(60);
    for (uint64_t i = 0; i < frames && !engine::Engine::QuitRequested(); ++i) {
        engine::Engine::Frame();
        usleep(1000000 / 60);
    }
    engine::Engine::Shutdown();
    engine::Preferences::Close();
    engine::Log::Info("constructor stopped cleanly");
    engine::Log::CloseFile();
    return 0;
}
