/*
 * Starts other programs, found either by name on PATH or through a desktop entry, and answers with
 * a bool after logging the outcome. LaunchApp runs the longer path: FindDesktopEntry picks the
 * file, DesktopEntryCommand turns its Exec value into an argument vector, and the caller's
 * arguments go on the end before the process is spawned. Both launch methods ask
 * Services::ExternalAllowed() before they look for anything. The fake versions answer from lists
 * and record what was asked.
 */
#include "engine/platform/app_launcher.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/gallery.h"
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
    // The hand-over is always the second element, even when empty, so spaces or quotes in it
    // cannot split it. The log below gives only its size, not its text.
    if (!Process::SpawnDetached({path->string(), std::string(handOver)}, error)) {
        Log::Error("Cannot start ", path->string(), ": ", error);
        return false;
    }
    Log::Info("Started ", path->string(), " with a hand-over of ", handOver.size(), " bytes");
    return true;
}

namespace {

// The order is the precedence: the user's folder comes first, so an entry there hides one of the
// same name in the system folders. Relative paths are skipped, and a relative XDG_DATA_HOME counts
// as unset, which falls back to .local/share under HOME.
std::vector<std::filesystem::path> DataFolders() {
    std::vector<std::filesystem::path> out;
    const char* home = std::getenv("HOME");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome == '/')
        out.emplace_back(dataHome);
    else if (home && *home)
        out.push_back(std::filesystem::path(home) / ".local/share");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    std::stringstream ss(list);
    for (std::string d; std::getline(ss, d, ':');)
        if (!d.empty() && d[0] == '/') out.emplace_back(d);
    return out;
}

// A desktop entry's string value with its escapes (\s \n \t \r \\) undone.
std::string Unescape(std::string_view v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        char c = v[++i];
        switch (c) {
            case 's': out += ' '; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            default: out += '\\'; out += c; break;  // left for the Exec quoting rules
        }
    }
    return out;
}

}  // namespace

std::optional<std::filesystem::path> FindDesktopEntry(std::string_view appId) {
    // The id becomes part of a path, so a slash in it could lead out of the applications folder.
    if (!IsPlainFileName(appId)) return std::nullopt;
    for (const auto& dir : DataFolders()) {
        std::filesystem::path p = dir / "applications" / (std::string(appId) + ".desktop");
        // With an error code instead of an exception, a folder that cannot be examined counts as
        // having no entry and the search goes on.
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

// Works in two passes: the first finds the Exec value and undoes the string escapes, the second
// splits that value into arguments by the quoting rules. The order matters, since an escape such
// as \s must already be a space when the splitting starts.
std::optional<std::vector<std::string>> DesktopEntryCommand(std::string_view text) {
    std::string exec;
    bool inEntry = false, found = false;
    std::stringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // Each group header switches this anew, so an Exec in a later group, such as a desktop
            // action, is ignored.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        // This is only a quick prefix test that TryExec fails but a longer key beginning with Exec
        // passes; the exact comparison comes once the key is cut at the equals sign and stripped
        // of trailing spaces.
        if (!inEntry || line.rfind("Exec", 0) != 0) continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        // The first Exec of the group wins and later ones are ignored.
        if (key != "Exec" || found) continue;
        size_t v = eq + 1;
        while (v < line.size() && line[v] == ' ') ++v;
        exec = Unescape(std::string_view(line).substr(v));
        found = true;
    }
    if (!found) return std::nullopt;
    std::vector<std::string> argv;
    std::string arg;
    bool inArg = false, quoted = false;
    for (size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (quoted) {
            if (c == '"') {
                // A closing quote does not end the argument, only a blank outside quotes or the
                // end of the text does: a"b c"d gives the single argument ab cd.
                quoted = false;
            } else if (c == '\\' && i + 1 < exec.size() && std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
                arg += exec[++i];
            } else {
                arg += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t') {
            if (inArg) argv.push_back(arg);
            arg.clear();
            inArg = false;
            continue;
        }
        inArg = true;
        if (c == '"') {
            // The letter after the percent sign is consumed and adds nothing. From "game %U
            // --full" the loop makes "game", an empty argument and "--full"; the erase below
            // leaves two.
            quoted = true;
        } else if (c == '%' && i + 1 < exec.size()) {
            // Field codes stand for files, links and the entry's own names, none of which we
            // hand over; "%%" is a percent sign.
            if (exec[++i] == '%') arg += '%';
        } else {
            arg += c;
        }
    }
    // An unclosed quote makes the whole value unusable, because it is unclear where the argument
    // should end.
    if (quoted) return std::nullopt;
    if (inArg) argv.push_back(arg);
    // A field code that stood alone leaves an empty argument behind.
    argv.erase(std::remove(argv.begin(), argv.end(), std::string()), argv.end());
    if (argv.empty()) return std::nullopt;
    return argv;
}

bool DesktopAppLauncher::LaunchApp(std::string_view appId, const std::vector<std::string>& args) {
    if (!Services::ExternalAllowed()) {
        Log::Info("Not starting ", LogSafe(appId), ": external programs are switched off");
        return false;
    }
    auto entry = FindDesktopEntry(appId);
    if (!entry) {
        Log::Info("The application ", LogSafe(appId), " is not installed");
        return false;
    }
    std::ifstream in(*entry, std::ios::binary);
    std::stringstream ss;
    // If the file cannot be opened, the text stays empty, no Exec is found and the failure is
    // reported below as an unusable entry.
    ss << in.rdbuf();
    auto argv = DesktopEntryCommand(ss.str());
    if (!argv) {
        Log::Error("The desktop entry ", entry->string(), " has no usable Exec");
        return false;
    }
    // A copy, because the insert below may move the vector's elements and the name is still needed
    // for the log.
    std::string program = (*argv)[0];
    // Appended after the parsing, so the caller's arguments are not searched for quotes or field
    // codes; a percent sign or a space in them arrives unchanged.
    argv->insert(argv->end(), args.begin(), args.end());
    std::string error;
    if (!Process::SpawnDetached(*argv, error)) {
        Log::Error("Cannot start ", LogSafe(program), " of ", entry->string(), ": ", error);
        return false;
    }
    Log::Info("Started ", LogSafe(program), " of ", entry->string());
    return true;
}

// Unlike the desktop launcher, the fakes do not consult Services::ExternalAllowed(): the lists
// alone decide, and refused attempts are recorded with started set to false.
bool FakeAppLauncher::LaunchApp(std::string_view appId, const std::vector<std::string>& args) {
    bool started = std::find(installedApps.begin(), installedApps.end(), appId) != installedApps.end();
    appLaunches.push_back({std::string(appId), args, started});
    return started;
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
