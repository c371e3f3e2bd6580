#pragma once
// The engine log: levels, a filter, stderr and a file in the data folder, plus a capture
// hook for tests. Lines are built from any streamable pieces: Log::Info("x = ", x).

#include <functional>
#include <mutex>
#include <vector>
#include <sstream>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2, Exception = 3 };

namespace detail {
template <class... A>
std::string Concat(const A&... parts) {
    std::ostringstream s;
    s.imbue(std::locale::classic());
    (s << ... << parts);
    return s.str();
}
}  // namespace detail

class Log {
public:
    // Lines below the filter level are not written to stderr or the log file (default: Info,
    // everything passes). Sinks see every line, so a test's capture never goes blind.
    // SetFilter sets the level for both the terminal and the file.
    static void SetFilter(LogLevel level);
    static LogLevel Filter();
    // Raises the terminal's level alone (never below the filter), until the next SetFilter: a
    // start keeps the terminal to warnings and errors while the file records everything.
    static void SetTerminalFilter(LogLevel level);
    static void OpenFile(const std::string& path);
    static void CloseFile();
    static void SetStderr(bool on);
    // Sees every line, whatever the filter; for tests. Returns a token for RemoveSink.
    static int AddSink(std::function<void(LogLevel, const std::string&)> sink);
    static void RemoveSink(int token);

    static void Write(LogLevel level, std::string_view text);
    static bool HasSinks();
    // Parses "info", "warning", "error" or "exception".
    static bool ParseLevel(std::string_view name, LogLevel& out);

    template <class... A> static void Info(const A&... a) { Emit(LogLevel::Info, a...); }
    template <class... A> static void Warning(const A&... a) { Emit(LogLevel::Warning, a...); }
    template <class... A> static void Error(const A&... a) { Emit(LogLevel::Error, a...); }
    template <class... A> static void Exception(const A&... a) { Emit(LogLevel::Exception, a...); }
    // An error line written the first time `key` (a stored key, a file) is reported in this run
    // and never again: a fallback taken on every load or frame says so once.
    template <class... A>
    static void ErrorOnce(std::string_view key, const A&... a) {
        if (FirstReport(key)) Emit(LogLevel::Error, a...);
    }
    // True the first time `key` is given in this run.
    static bool FirstReport(std::string_view key);

private:
    template <class... A>
    static void Emit(LogLevel level, const A&... a) {
        if (level < Filter() && !HasSinks()) return;
        Write(level, detail::Concat(a...));
    }
};

// Collects log lines while alive; tests use it to check what was logged.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    std::vector<Line> Lines() const;
    bool Contains(std::string_view fragment) const;
    int Count(std::string_view fragment) const;
    void Clear();

private:
    mutable std::mutex _mutex;
    std::vector<Line> _lines;
    int _token;
};

}  // namespace engine
