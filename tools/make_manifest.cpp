// Writes <store>/manifest.json: one entry per resource file, sorted by file path, so that the
// store's order (LoadAll) is the same on every build and every machine.
//   make_manifest <store dir>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Puts a backslash before each quote and backslash, which would otherwise end or alter the JSON
// string.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_manifest <store dir>\n");
        return 2;
    }
    fs::path root = argv[1];
    std::vector<std::string> files;
    for (auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::string rel = fs::relative(e.path(), root).generic_string();
        if (rel == "manifest.json" || e.path().filename().string().starts_with(".")) continue;
        // A picture converted to WebP is listed once, as its WebP; its PNG stays for the
        // build's checks only.
        if (e.path().extension() == ".png" && fs::exists(fs::path(e.path()).replace_extension(".webp"))) continue;
        if (e.path().extension() == ".tmp") continue;
        files.push_back(rel);
    }
    std::sort(files.begin(), files.end());
    std::ofstream out(root / "manifest.json.tmp");
    out << "{\"resources\":[";
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& f = files[i];
        size_t slash = f.rfind('/');
        size_t dot = f.rfind('.');
        std::string path = f, kind;
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
            path = f.substr(0, dot);
            kind = f.substr(dot + 1);
        }
        out << "{\"path\":\"" << Escape(path) << "\",\"file\":\"" << Escape(f)
            << "\",\"kind\":\"" << Escape(kind) << "\"}" << (i + 1 < files.size() ? "," : "");
    }
    out << "]}";
    out.close();
    fs::rename(root / "manifest.json.tmp", root / "manifest.json");
    return 0;
}
