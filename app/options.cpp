/*
 * Turns the command-line words into an Options record and holds the texts and key lookup that go
 * with the flags. ParseOptions walks the words once from left to right, with ParseU64 and
 * ParseSize checking the numbers, and stops at the first word it cannot accept, leaving one
 * message in error. main prints that message with Usage and exits with code 2, so nothing has been
 * opened by then. What depends on the resources, such as whether a pack exists, is not checked
 * here: main calls MatchKey once the catalogue is loaded.
 */
#include "app/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace app {
namespace {
// Takes a string only if it is digits from end to end. from_chars skips no spaces and takes no
// sign for an unsigned type, so " 5", "+5" and "-5" fail; a number too large for 64 bits fails
// through ec, and "12x" fails because ptr stops at the x.
bool ParseU64(const std::string& s, uint64_t& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}
// Splits at the first x, so "1280x720" gives 1280 and 720, while "1x2x3" fails because "2x3" is no
// number. w and h are written only once both sides have passed.
bool ParseSize(const std::string& s, int& w, int& h) {
    size_t x = s.find('x');
    if (x == std::string::npos) return false;
    uint64_t a = 0, b = 0;
    if (!ParseU64(s.substr(0, x), a) || !ParseU64(s.substr(x + 1), b)) return false;
    // Compared while still 64 bits wide, so the casts below cannot cut a huge number down to one
    // that looks valid.
    if (a < 64 || b < 64 || a > 16384 || b > 16384) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}
}  // namespace

const char* Version() { return CONSTRUCTOR_VERSION; }

// The key is returned in the catalogue's own spelling, not the user's: with the key "Cars", the
// word "cARS" gives "Cars". Callers can then use the result for exact lookups.
std::optional<std::string> MatchKey(const std::vector<std::string>& keys, const std::string& given) {
    auto lower = [](std::string s) {
        // The lambda takes unsigned char because tolower is undefined for negative values, which a
        // plain char can hold for bytes above 127.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    // An exact match wins over one that differs only in case.
    if (std::find(keys.begin(), keys.end(), given) != keys.end()) return given;
    const std::string want = lower(given);
    // If two keys differ only in case and neither matches exactly, the earlier one in the list
    // wins.
    for (const std::string& k : keys)
        if (lower(k) == want) return k;
    return std::nullopt;
}

std::string Usage() {
    // Written by hand beside ParseOptions: a flag added there appears here only when its line is
    // added too. main appends the scenes and packs for --help.
    return "usage: constructor [flags]\n"
           "  --headless            draw off screen (no window, no display needed)\n"
           "  --autoplay            a scripted child plays the game (never opens a browser)\n"
           "  --autoplay-input WAY  how it plays: mouse (the default), touch, keys, gamepad or switch\n"
           "  --frames N            stop after N frames\n"
           "  --seed N              seed the random source\n"
           "  --screenshots DIR     write a PNG per settled scene and on demand\n"
           "  --screenshot-every N  with --screenshots, also one every N frames\n"
           "  --start-scene NAME    open this scene first (with --pack KEY --item KEY)\n"
           "  --pack KEY, --item KEY  the pack (any case) and item chosen, as if in the menus\n"
           "  --lang CODE           language of the texts for this run (en ru de fr es it pt_BR pl uk)\n"
           "  --data-dir DIR        user data folder (default $XDG_DATA_HOME/constructor)\n"
           "  --resources DIR       resource store (default: Resources next to the program, else the installed one)\n"
           "  --size WxH            window size, not remembered (default: the last window's size and\n"
           "                        place, or the largest 16:9 that fits the screen's usable area, at most\n"
           "                        1920x1080; 1280x720 headless)\n"
           "  --fullscreen          start in full screen (F11 toggles it, Escape leaves it)\n"
           "  --renderer gpu|software  force a renderer (default: the GPU one only with a real GPU driver)\n"
           "  --stats               print the run's figures at exit (first frame, CPU, memory) and\n"
           "                        write a line a frame to presents.log in the data folder\n"
           "  --no-external         never open a browser or another program\n"
           "  --ads-scenario FILE   scripted fill for the ad network simulators\n"
           "  --promo-url URL       the cross-promotion service (https://HOST[:PORT]) for this run\n"
           "  --log-level LEVEL     keep log lines from LEVEL up (info, warning, error, exception), on the\n"
           "                        terminal and in the log (default: warnings up on the terminal and\n"
           "                        everything in the log until the first scene, then errors up)\n"
           "  --play-time-limit-seconds N  tests: a play-time limit of N seconds for this run (not stored)\n"
           "  --add-picture FILE.svg...  check the drawings and add them to the pack of my pictures\n"
           "                        (in the data folder's my-pictures/), then stop; no window\n"
           "  --version             print the version and stop\n"
           "  --help, -h            print this and stop\n";
}

// A flag given twice keeps its last value, except --add-picture, whose files add up. On failure
// the half-filled Options is dropped, so branches may write into it before checking.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Fetches the word after the flag and moves i past it, so the loop does not read it as a
        // flag. It takes the word as it comes, even one that starts with dashes.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            // A scripted child taps the house ads too: it must not open browser windows on the
            // desktop of whoever watches it.
            o.autoplay = true;
            // No flag sets this back to false, so the order of --autoplay and --no-external does
            // not matter.
            o.noExternal = true;
        } else if (a == "--autoplay-input") {
            if (!value(v)) return std::nullopt;
            if (v != "mouse" && v != "touch" && v != "keys" && v != "gamepad" && v != "switch") {
                error = "--autoplay-input takes mouse, touch, keys, gamepad or switch, not '" + v + "'";
                return std::nullopt;
            }
            o.autoplayInput = v;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--no-external") {
            o.noExternal = true;
        } else if (a == "--add-picture") {
            // Compared with the count before this flag, so a second --add-picture without files is
            // an error even when the first one had some.
            size_t before = o.addPictures.size();
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.addPictures.push_back(args[++i]);
            if (o.addPictures.size() == before) {
                error = "--add-picture needs at least one file";
                return std::nullopt;
            }
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--frames" || a == "--seed" || a == "--screenshot-every") {
            if (!value(v)) return std::nullopt;
            uint64_t n = 0;
            // Zero is refused for --screenshot-every because main divides the frame number by it.
            // --frames 0 passes, and main reads it as no limit.
            if (!ParseU64(v, n) || (a == "--screenshot-every" && n == 0)) {
                error = a + " needs a whole number" + (a == "--screenshot-every" ? " above 0" : "") + ", not '" + v + "'";
                return std::nullopt;
            }
            (a == "--frames" ? o.frames : a == "--seed" ? o.seed : o.screenshotEvery) = n;
        } else if (a == "--play-time-limit-seconds") {
            if (!value(v)) return std::nullopt;
            uint64_t n = 0;
            // At most one day in seconds, which also keeps the cast to int exact.
            if (!ParseU64(v, n) || n == 0 || n > 86400) {
                error = a + " needs a whole number of seconds from 1 to 86400, not '" + v + "'";
                return std::nullopt;
            }
            o.playTimeLimitSeconds = static_cast<int>(n);
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            if (!ParseSize(v, o.width, o.height)) {
                error = "--size needs WIDTHxHEIGHT (64 to 16384), not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--screenshots") {
            if (!value(o.screenshots)) return std::nullopt;
        } else if (a == "--start-scene") {
            if (!value(o.startScene)) return std::nullopt;
        } else if (a == "--pack") {
            if (!value(o.pack)) return std::nullopt;
        } else if (a == "--item") {
            if (!value(o.item)) return std::nullopt;
        } else if (a == "--lang") {
            if (!value(o.lang)) return std::nullopt;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--resources") {
            if (!value(o.resources)) return std::nullopt;
        } else if (a == "--ads-scenario") {
            if (!value(o.adsScenario)) return std::nullopt;
        } else if (a == "--promo-url") {
            if (!value(o.promoUrl)) return std::nullopt;
            if (o.promoUrl.rfind("https://", 0) != 0) {
                error = "--promo-url needs an https:// address, not '" + o.promoUrl + "'";
                return std::nullopt;
            }
        } else if (a == "--log-level") {
            if (!value(o.logLevel)) return std::nullopt;
            // An empty value fails here too, so an empty logLevel in Options means that the flag
            // was not given.
            if (o.logLevel != "info" && o.logLevel != "warning" && o.logLevel != "error" && o.logLevel != "exception") {
                error = "--log-level takes info, warning, error or exception, not '" + o.logLevel + "'";
                return std::nullopt;
            }
        } else if (a == "--renderer") {
            if (!value(o.renderer)) return std::nullopt;
            // There is no word for the automatic choice: leaving the flag out keeps the string
            // empty, which main maps to Auto.
            if (o.renderer != "software" && o.renderer != "gpu") {
                error = "--renderer takes 'gpu' or 'software', not '" + o.renderer + "'";
                return std::nullopt;
            }
        } else {
            // Loose words end here as well, such as a file name that does not follow
            // --add-picture.
            error = "unknown flag '" + a + "'";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace app
