#pragma once
// Runs the program as a separate process, as a terminal or a desktop would, and reads back
// what it printed.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// args[0] is the program. Its standard output goes to `out`, its errors to `err` (the same file
// when they are the same path); no sound card is needed. Returns the wait status.
// A change to the program's environment: the variable set to the value, or unset (null).
struct EnvChange {
    std::string name;
    const char* value;
};

// Starts the program as RunProgram does and returns its process id at once.
inline pid_t StartProgram(std::vector<std::string> args, const std::filesystem::path& out,
                          const std::filesystem::path& err, const std::vector<EnvChange>& env = {}) {
    pid_t child = fork();
    if (child == 0) {
        for (const EnvChange& e : env) {
            if (e.value)
                setenv(e.name.c_str(), e.value, 1);
            else
                unsetenv(e.name.c_str());
        }
        FILE* o = std::fopen(out.c_str(), "w");
        FILE* e = err == out ? o : std::fopen(err.c_str(), "w");
        if (!o || !e) _exit(126);
        dup2(fileno(o), 1);
        dup2(fileno(e), 2);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

inline int RunProgram(std::vector<std::string> args, const std::filesystem::path& out, const std::filesystem::path& err,
                      const std::vector<EnvChange>& env = {}) {
    const pid_t child = StartProgram(std::move(args), out, err, env);
    int status = -1;
    waitpid(child, &status, 0);
    return status;
}

}  // namespace e2e
