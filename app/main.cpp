// The program: parses the flags, sets up the engine and its data, registers the start-up
// hooks and component types, and runs the frame loop in a window (or off screen).

#include <SDL.h>
#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/build_info.h"
#include "app/demo.h"
#include "app/game_folders.h"
#include "app/game_setup.h"
#include "app/options.h"
#include "core/language_choice.h"
#include "core/localize.h"
#include "core/data.h"
#include "core/game_controller.h"
#include "core/play_time.h"
#include "engine/audio/audio.h"
#include "engine/backend/backend.h"
#include "engine/core/engine.h"
#include "engine/core/frame_stats.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/data/data.h"
#include "engine/data/paths.h"
#include "engine/data/preferences.h"
#include "engine/data/resource_store.h"
#include "engine/platform/ad_network.h"
#include "engine/platform/device_info.h"
#include "engine/platform/image.h"
#include "engine/platform/localization.h"
#include "engine/platform/one_copy.h"
#include "engine/platform/services.h"
#include "engine/render/prepared_pictures.h"
#include "my_pictures/library.h"
#include "engine/render/render_module.h"
#include "engine/render/screen.h"
#include "engine/render/screenshots.h"
#include "promo/promo_config.h"
#include "startup/logger.h"

namespace {

// The user data folder's name (kept short and as it has always been: moving it would lose saves).
constexpr const char* kDataFolderName = "constructor";
constexpr const char* kFirstScene = "PacksScene";
// Off screen the game runs on simulated time: exactly one sixtieth of a second per frame.
constexpr double kHeadlessFrame = 1.0 / 60.0;
constexpr uint64_t kHeadlessDefaultFrames = 600;

std::filesystem::path ExecutableDir() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : p.parent_path();
}

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

std::vector<std::string> PackKeys() {
    std::vector<std::string> keys;
    for (const auto& pack : GameController::Data().PackDatas()) keys.push_back(pack.nameID);
    return keys;
}

// What --start-scene and --pack take in this resource folder.
std::string Catalogue(const std::filesystem::path& resources) {
    engine::InstallDataServices();
    if (!engine::ResourceStore::SetRoot(resources))
        return "\nThe resource folder " + resources.string() + " cannot be read: no scenes or packs to list.\n";
    Data::RegisterAssets();
    std::vector<std::string> scenes;
    for (const engine::ResourceEntry* e : engine::ResourceStore::Folder("Scenes"))
        scenes.push_back(e->path.substr(e->path.rfind('/') + 1));
    return "\nscenes: " + Joined(scenes) + "\npacks:  " + Joined(PackKeys()) + " (--pack matches any case)\n";
}

}  // namespace

int main(int argc, char** argv) {
    // One malloc arena for every thread. Pictures decode on worker threads; in arenas of their
    // own, a freed picture stays at the top of the worker's heap, which glibc never trims
    // there: the menu held 10 MiB more, a long play 20 more. Set before any thread starts.
    mallopt(M_ARENA_MAX, 1);
    // Pictures and their copies (a megabyte and more) get mappings of their own, which go back
    // to the system the moment they are freed. In the heap, a scene change's freed pictures
    // stayed resident until the next trim while the new scene's were decoded beside them: a
    // long play peaked some 8 MiB higher. Smaller blocks, made and freed every frame, stay in
    // the heap, so this costs no system call a frame.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // Frames before this are start-up and the first scene, left out of the steady figures.
    constexpr uint64_t kStatsWarmup = 120;
    engine::FrameStats::Begin(kStatsWarmup);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto parsed = app::ParseOptions(args, error);
    if (!parsed) {
        std::fprintf(stderr, "constructor: %s\n%s", error.c_str(), app::Usage().c_str());
        return 2;
    }
    const app::Options& opt = *parsed;
    if (opt.version) {
        std::printf("constructor %s\n", app::Version());
        return 0;
    }
    app::FolderLayout layout;
    layout.programDir = ExecutableDir();
    layout.resourcesFlag = opt.resources;
    layout.installedResources = app::kInstalledResourcesFromProgram;
    layout.installedLocale = app::kInstalledLocaleFromProgram;
    std::vector<std::filesystem::path> tried;
    auto folders = app::FindGameFolders(layout, &tried);
    std::filesystem::path resources = folders ? folders->resources : tried.front();
    if (opt.help) {
        std::string text = app::Usage() + Catalogue(resources);
        std::fputs(text.c_str(), stdout);
        return 0;
    }

    // A developer's flag: a scenario that cannot be used stops the run before anything opens.
    std::optional<engine::AdScenario> adScenario;
    if (!opt.adsScenario.empty()) {
        std::string why;
        adScenario = engine::AdScenario::LoadFile(opt.adsScenario, why);
        if (!adScenario) {
            std::fprintf(stderr, "constructor: --ads-scenario: %s\n", why.c_str());
            return 2;
        }
    }

    const std::filesystem::path givenDataDir =
        opt.dataDir.empty() ? engine::Paths::DefaultDataDir(kDataFolderName) : std::filesystem::path(opt.dataDir);
    std::string folderProblem;
    if (!engine::Paths::SetDataDir(givenDataDir, &folderProblem)) {
        std::fprintf(stderr, "constructor: the data folder %s cannot be used: %s\n", givenDataDir.string().c_str(),
                     folderProblem.c_str());
        return 1;
    }
    // From here on the folder's real path, its links resolved once.
    const std::filesystem::path dataDir = engine::Paths::DataDir();
    // Until the log filter is set after the first scene (Logger.Ini), the terminal shows only
    // warnings and errors and the file keeps every line; --log-level sets the terminal's level.
    engine::LogLevel terminalLevel = engine::LogLevel::Warning;
    if (!opt.logLevel.empty()) engine::Log::ParseLevel(opt.logLevel, terminalLevel);
    engine::Log::SetTerminalFilter(terminalLevel);
    // One copy at a time: a second would write the collection over the first one's prize.
    // Taken before the log opens, so a second start leaves the running copy's log alone. The
    // tools that open no window (adding pictures) work beside a running game and take none.
    const bool toolRun = !opt.addPictures.empty();
    std::string lockProblem;
    switch (toolRun ? engine::OneCopy::Outcome::First : engine::OneCopy::Take(dataDir, lockProblem)) {
        case engine::OneCopy::Outcome::First: break;
        case engine::OneCopy::Outcome::AlreadyRunning:
            engine::Log::Error("constructor is already running with the data folder ", dataDir.string(),
                               opt.headless ? "; this run is skipped" : "; its window was asked to come to the front");
            // Off screen a script is waiting for a result: a skipped run must not read as a pass.
            return opt.headless ? 3 : 0;
        case engine::OneCopy::Outcome::Failed:
            engine::Log::Error("One copy: ", lockProblem, "; the game runs without guarding against a second copy");
            break;
    }
    engine::Log::OpenFile((dataDir / "constructor.log").string());
    engine::Log::Info("constructor starting, data folder ", dataDir.string());
    if (opt.stats) engine::FrameStats::LogPresents((dataDir / "presents.log").string());

    if (!opt.addPictures.empty()) {
        int rc = MyPictures::AddPictures(dataDir, opt.addPictures, stdout);
        engine::Log::CloseFile();
        return rc;
    }
    if (opt.seed) engine::Random::Seed(*opt.seed);
    engine::Preferences::Open(dataDir / engine::Preferences::kFileName);

    engine::InstallDataServices();
    if (!folders || !engine::ResourceStore::SetRoot(resources)) {
        if (folders || tried.size() == 1) {
            std::fprintf(stderr, "constructor: the resource folder %s is broken (no readable manifest.json)\n",
                         resources.string().c_str());
        } else {
            std::string where;
            for (const auto& t : tried) where += (where.empty() ? "" : " and ") + t.string();
            std::fprintf(stderr, "constructor: no resource folder: %s are missing or broken (no readable manifest.json)\n",
                         where.c_str());
        }
        engine::Preferences::Close();
        return 1;
    }
    engine::Log::Info("Resources from ", resources.string(), ", translations from ", folders->locale.string());
    engine::Services::Install(std::make_unique<engine::CatalogueLocalization>(
        engine::CatalogueLocalization::Config{folders->locale, "constructor", "en"}));
    engine::InstallRenderModule();
    app::RegisterDemoComponents();
    app::RegisterGameTypes();
    app::RegisterStartupHooks();
    const std::string firstScene = opt.startScene.empty() ? kFirstScene : opt.startScene;
    if (!engine::Scenes::Exists(firstScene)) {
        std::fprintf(stderr, "constructor: %s '%s' is not in the resource folder %s\n",
                     opt.startScene.empty() ? "the first scene" : "the scene of --start-scene", firstScene.c_str(),
                     resources.string().c_str());
        engine::Preferences::Close();
        return 1;
    }

    std::string pack;
    if (!opt.pack.empty()) {
        const std::vector<std::string> keys = PackKeys();
        std::optional<std::string> match = app::MatchKey(keys, opt.pack);
        if (!match) {
            std::fprintf(stderr, "constructor: there is no pack '%s'; the packs are: %s\n", opt.pack.c_str(),
                         Joined(keys).c_str());
            engine::Preferences::Close();
            return 2;
        }
        pack = *match;
    }

    engine::Services::SetExternalAllowed(!opt.noExternal);
    MoreGames::PromoConfig promo = MoreGames::PromoConfig::Read();
    if (!opt.promoUrl.empty()) promo.serviceUrl = opt.promoUrl;
    MoreGames::PromoConfig::Set(std::move(promo));
    if (!opt.logLevel.empty()) {
        engine::LogLevel level{};
        if (engine::Log::ParseLevel(opt.logLevel, level)) Kobbly::DebugTools::Logger::_override = level;
    }
    if (adScenario) {
        engine::Services::Emplace<engine::SimulatedAdNetworks>(std::move(*adScenario));
        engine::Log::Info("ADS! The ad networks follow the scenario ", opt.adsScenario);
    }
    engine::Services::Emplace<engine::DesktopDeviceInfo>(
        engine::DeviceSettings{"", "", app::kAppId, app::Version()});
    // The parent's choice of language, or --lang for this run.
    LanguageChoice::Start(opt.lang);
    // Off screen there is no one to hear: the silent backend keeps time with the game.
    engine::Audio::Init(opt.headless ? engine::AudioOptions::Silent() : engine::AudioOptions{});

    engine::WindowOptions window;
    window.width = opt.width;
    window.height = opt.height;
    window.remember = !opt.headless;
    window.fullscreen = opt.fullscreen;
    window.headless = opt.headless;
    window.appId = app::kAppId;
    // The title in the game's language: the desktop entry's Name in that language.
    window.title = LocalizeExtensions::Localize("windowTitle");
    // The task bar's picture; without it the window manager shows a generic one.
    if (!opt.headless)
        if (auto icon = engine::LoadImageFile((resources / "Icons" / "window.png").string())) window.icon = std::move(*icon);
    window.renderer = opt.renderer == "software" ? engine::RendererChoice::Software
                      : opt.renderer == "gpu"    ? engine::RendererChoice::Gpu
                                                 : engine::RendererChoice::Auto;
    if (!engine::SdlBackend::Start(window)) return 1;
    // The software renderer draws large pictures from copies at their drawn size; kept in the
    // data folder, a later start reads them instead of decoding the pictures whole.
    if (engine::SdlBackend::IsSoftware()) engine::PreparedPictures::Open(dataDir / "prepared-pictures");
    engine::Services::DeviceInfo().SetScreenDpi(engine::Screen::Dpi());
    MyPictures::Library::Open(dataDir);
    if (!opt.screenshots.empty()) engine::Screenshots::SetFolder(opt.screenshots);

    engine::TestClock simulated;
    if (opt.headless) {
        simulated.SetUtc(std::chrono::system_clock::now());
        engine::Time::SetClock(&simulated);
    }


    app::ChooseStartItem(firstScene, pack, opt.item);
    PlayTime::SetTestLimitSeconds(opt.playTimeLimitSeconds);
    if (opt.autoplay) app::Autoplay::Begin(opt.seed.value_or(1), app::Autoplay::WayOf(opt.autoplayInput));
    engine::Engine::Start(firstScene);
    uint64_t limit = opt.frames.value_or(opt.headless ? kHeadlessDefaultFrames : 0);
    uint64_t frame = 0;
    while (!engine::Engine::QuitRequested() && (limit == 0 || frame < limit)) {
        uint64_t start = SDL_GetTicks64();
        engine::FrameStats::FrameStart();
        engine::SdlBackend::PumpEvents();
        if (engine::OneCopy::RaiseAsked()) engine::SdlBackend::Raise();
        if (opt.headless) simulated.Advance(kHeadlessFrame);
        if (opt.screenshotEvery && !opt.screenshots.empty() && frame > 0 && frame % *opt.screenshotEvery == 0)
            engine::Screenshots::Request("every");
        engine::Engine::Frame();
        ++frame;
        engine::FrameStats::FrameEnd(engine::SdlBackend::LastFrameDrawn());
        if (!opt.headless) engine::SdlBackend::WaitForWork(start);
    }
    if (opt.stats) std::printf("%s\n", engine::FrameStats::Summary().c_str());
    engine::Log::Info(engine::FrameStats::Summary());
    engine::Engine::Shutdown();
    MyPictures::Library::Close();
    engine::PreparedPictures::Close();
    engine::Audio::Shutdown();
    engine::Services::Reset();
    engine::Time::SetClock(nullptr);
    engine::SdlBackend::Stop();
    engine::Preferences::Close();
    engine::OneCopy::Release();
    engine::Log::Info("constructor stopped cleanly after ", frame, " frames");
    engine::Log::CloseFile();
    return 0;
}
