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
    // How the scripted child plays: "mouse" (the default), "touch", "keys", "gamepad" or "switch".
    std::string autoplayInput = "mouse";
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
    // 0 x 0 unless --size is given: the window picks its own (and off screen 1280x720).
    int width = 0;
    int height = 0;
    bool fullscreen = false;
    bool noExternal = false;
    std::string adsScenario;
    std::string renderer;
    std::string promoUrl;
    // The lowest level written out once start-up is over; empty: the game's own filter.
    std::string logLevel;
    // Tests: a short play-time limit for this run, in place of the parent's stored one.
    std::optional<int> playTimeLimitSeconds;
    bool stats = false;  // print the run's figures at exit
    bool help = false;
    // --add-picture FILE.svg...: add the parents' own drawings and stop, with no window.
    std::vector<std::string> addPictures;
    bool version = false;
};

// Parses argv; on a bad flag returns nothing and fills error.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string Usage();
// The program's version, as the build sets it.
const char* Version();
// The catalogue's key that `given` names, compared without regard to case; nothing when none
// does.
std::optional<std::string> MatchKey(const std::vector<std::string>& keys, const std::string& given);

}  // namespace app
