// Converts the store's pictures to lossless WebP, once each: a picture is converted again only
// when its PNG is newer than its WebP, so a build with nothing changed converts nothing. The
// PNG stays beside it for the build's own checks; the manifest and the install take the WebP.
// The pictures named after --keep (store paths, without the extension) stay PNG, and a WebP
// left from a picture that is now kept, or whose PNG is gone, is removed.
//   make_webp <cwebp> <store dir> <stamp> [--keep <store path> ...]

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {
// cwebp with an argument vector (no shell): lossless, the colour under transparent pixels kept
// exactly, the slowest and smallest setting.
bool Convert(const std::string& cwebp, const fs::path& png, const fs::path& webp) {
    const fs::path tmp = webp.string() + ".tmp";
    std::vector<std::string> args = {cwebp, "-quiet", "-lossless", "-exact", "-z", "9", png.string(), "-o", tmp.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, cwebp.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::error_code ec;
        fs::remove(tmp, ec);
        return false;
    }
    std::error_code ec;
    fs::rename(tmp, webp, ec);
    return !ec;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_webp <cwebp> <store dir> <stamp> [--keep <store path> ...]\n");
        return 2;
    }
    const std::string cwebp = argv[1];
    const fs::path root = argv[2], stamp = argv[3];
    std::set<std::string> keep;
    for (int i = 4; i < argc; ++i)
        if (std::string(argv[i]) != "--keep") keep.insert(argv[i]);

    std::vector<fs::path> todo, all;
    for (auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        const fs::path& p = e.path();
        std::string store = fs::relative(p, root).replace_extension().generic_string();
        std::error_code ec;
        if (p.extension() == ".webp") {
            fs::path png = fs::path(p).replace_extension(".png");
            if (keep.count(store) || !fs::exists(png, ec)) fs::remove(p, ec);
            continue;
        }
        if (p.extension() != ".png" || keep.count(store)) continue;
        all.push_back(p);
        fs::path webp = fs::path(p).replace_extension(".webp");
        if (!fs::exists(webp, ec) || fs::last_write_time(webp, ec) < fs::last_write_time(p, ec)) todo.push_back(p);
    }
    std::sort(all.begin(), all.end());

    std::atomic<size_t> next{0};
    std::atomic<int> failures{0};
    const unsigned jobs = std::max(1u, std::min(6u, std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    for (unsigned j = 0; j < jobs; ++j)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < todo.size();) {
                if (Convert(cwebp, todo[i], fs::path(todo[i]).replace_extension(".webp"))) continue;
                std::fprintf(stderr, "make_webp: %s could not be converted\n", todo[i].c_str());
                ++failures;
            }
        });
    for (auto& w : workers) w.join();
    if (failures) return 1;

    std::ofstream out(stamp, std::ios::trunc);
    for (auto& p : all) out << fs::relative(p, root).replace_extension(".webp").generic_string() << "\n";
    if (!out) {
        std::fprintf(stderr, "make_webp: cannot write %s\n", stamp.c_str());
        return 1;
    }
    if (!todo.empty()) std::printf("make_webp: %zu of %zu pictures converted\n", todo.size(), all.size());
    return 0;
}
