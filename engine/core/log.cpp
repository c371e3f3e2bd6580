/*
 * Filters log lines, writes them to stderr and an optional file, and passes them to registered
 * sinks. One mutex guards the settings, the file and the sink list; Write copies the sinks under
 * it and calls them after releasing it. LogCapture is such a sink: it registers itself on
 * construction, stores lines under its own mutex and unregisters on destruction.
 */
#include "engine/core/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>
#include <vector>

namespace engine {
namespace {
struct LogState {
    std::mutex mutex;
    LogLevel filter = LogLevel::Info;
    LogLevel terminal = LogLevel::Info;
    FILE* file = nullptr;
    bool toStderr = true;
    int nextToken = 1;
    std::vector<std::pair<int, std::function<void(LogLevel, const std::string&)>>> sinks;
};
LogState& S() {
    static LogState s;
    return s;
}
const char* LevelName(LogLevel l) {
    switch (l) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Exception: return "exception";
    }
    return "?";
}
}  // namespace

void Log::SetFilter(LogLevel level) {
    std::lock_guard lock(S().mutex);
    S().filter = level;
    S().terminal = level;
}
void Log::SetTerminalFilter(LogLevel level) {
    std::lock_guard lock(S().mutex);
    S().terminal = level;
}
LogLevel Log::Filter() {
    std::lock_guard lock(S().mutex);
    return S().filter;
}
void Log::OpenFile(const std::string& path) {
    std::lock_guard lock(S().mutex);
    if (S().file) std::fclose(S().file);
    // Not through a symbolic link: a link planted in the data folder must not make the game
    // append to a file elsewhere.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    struct stat st {};
    // O_NONBLOCK keeps the open from hanging on a pipe without a reader; this check then refuses
    // pipes, devices and anything else that is not a regular file.
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    // On success the stream owns fd and fclose closes it; if fdopen fails, fd must be closed by
    // hand.
    S().file = fd >= 0 ? fdopen(fd, "a") : nullptr;
    if (fd >= 0 && !S().file) ::close(fd);
    // Printed directly because Write would lock the mutex already held here.
    if (!S().file) std::fprintf(stderr, "[error] The log file %s cannot be opened; logging to stderr only\n", path.c_str());
}
void Log::CloseFile() {
    std::lock_guard lock(S().mutex);
    if (S().file) std::fclose(S().file);
    S().file = nullptr;
}
void Log::SetStderr(bool on) {
    std::lock_guard lock(S().mutex);
    S().toStderr = on;
}
int Log::AddSink(std::function<void(LogLevel, const std::string&)> sink) {
    std::lock_guard lock(S().mutex);
    // Tokens count up and are not reused, so a stale token cannot remove a later sink.
    int token = S().nextToken++;
    S().sinks.emplace_back(token, std::move(sink));
    return token;
}
void Log::RemoveSink(int token) {
    std::lock_guard lock(S().mutex);
    auto& v = S().sinks;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->first == token) {
            v.erase(it);
            return;
        }
}

bool Log::FirstReport(std::string_view key) {
    static std::mutex mutex;
    static std::set<std::string, std::less<>> reported;
    std::lock_guard lock(mutex);
    // The second member is true only when the key was newly inserted.
    return reported.emplace(key).second;
}

void Log::Write(LogLevel level, std::string_view text) {
    std::vector<std::function<void(LogLevel, const std::string&)>> sinks;
    std::string line(text);
    {
        std::lock_guard lock(S().mutex);
        const bool out = level >= S().filter;
        if (!out && S().sinks.empty()) return;
        // With the filter at Info and the terminal at Warning, an info line goes to the file
        // alone. A terminal level below the filter changes nothing, as `out` is tested first.
        if (out && ((S().toStderr && level >= S().terminal) || S().file)) {
            std::time_t now = std::time(nullptr);
            std::tm tm{};
            gmtime_r(&now, &tm);
            char stamp[32];
            std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
            if (S().toStderr && level >= S().terminal) std::fprintf(stderr, "[%s] %s\n", LevelName(level), line.c_str());
            if (S().file) {
                std::fprintf(S().file, "%s [%s] %s\n", stamp, LevelName(level), line.c_str());
                // Flushed per line so that the lines before a crash have already left the process.
                std::fflush(S().file);
            }
        }
        for (auto& [token, sink] : S().sinks) sinks.push_back(sink);
    }
    // Called without the lock, so a sink may itself log or add and remove sinks; the mutex is not
    // recursive.
    for (auto& sink : sinks) sink(level, line);
}

bool Log::HasSinks() {
    std::lock_guard lock(S().mutex);
    return !S().sinks.empty();
}

// Names match exactly, so "Info" fails; on failure `out` keeps its value.
bool Log::ParseLevel(std::string_view name, LogLevel& out) {
    static constexpr std::pair<std::string_view, LogLevel> kNames[] = {
        {"info", LogLevel::Info}, {"warning", LogLevel::Warning}, {"error", LogLevel::Error},
        {"exception", LogLevel::Exception}};
    for (auto& [n, l] : kNames)
        if (n == name) {
            out = l;
            return true;
        }
    return false;
}

LogCapture::LogCapture() {
    _token = Log::AddSink([this](LogLevel l, const std::string& t) {
        std::lock_guard lock(_mutex);
        _lines.push_back({l, t});
    });
}
std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(_mutex);
    return _lines;
}
void LogCapture::Clear() {
    std::lock_guard lock(_mutex);
    _lines.clear();
}
LogCapture::~LogCapture() { Log::RemoveSink(_token); }
bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }
// Counts lines, not occurrences: a line holding the fragment twice adds 1, and an empty fragment
// matches each line.
int LogCapture::Count(std::string_view fragment) const {
    std::lock_guard lock(_mutex);
    int n = 0;
    for (auto& l : _lines)
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
