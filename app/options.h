#pragma once
// The program's command-line flags.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    bool autoplay = false;
    std::optional<uint64_t> frames;
    std::optional<uint64_t> seed;
    std::string screenshots;
    std::optional<uint64_t> screenshotEvery;  // frames between extra screenshots
    std::string startScene;
    std::string pack;
    std::string item;
    std::string lang;
    std::string dataDir;
    std::string resources;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool noExternal = false;
    std::string adsScenario;
    std::string renderer;
    std::string promoUrl;
    // The lowest level written out once start-up is over; empty: the game's own filter.
    std::string logLevel;
    bool stats = false;  // print the run's figures at exit
    bool help = false;
};

// Parses argv; on a bad flag returns nothing and fills error.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string Usage();

}  // namespace app
