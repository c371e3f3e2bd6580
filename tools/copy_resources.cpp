// Copies the authored resources into the store: every file as it is, except JSON, which is
// written without the white space between its tokens (the store's JSON is read by programs
// only; the authored files stay readable). A JSON file that does not parse is copied as it is,
// with a warning, so the game's own error for it stays the same.
//   copy_resources <authored dir> <store dir>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
// The text without white space outside strings; string contents (escapes included) stay as
// they are.
std::string Compact(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            out += c;
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (c == '"') inString = true;
        out += c;
    }
    return out;
}

bool Read(const fs::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return static_cast<bool>(in);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: copy_resources <authored dir> <store dir>\n");
        return 2;
    }
    const fs::path from = argv[1], to = argv[2];
    for (auto& e : fs::recursive_directory_iterator(from)) {
        const fs::path target = to / fs::relative(e.path(), from);
        std::error_code ec;
        if (e.is_directory()) {
            fs::create_directories(target, ec);
            continue;
        }
        if (!e.is_regular_file()) continue;
        fs::create_directories(target.parent_path(), ec);
        if (e.path().extension() != ".json") {
            fs::copy_file(e.path(), target, fs::copy_options::overwrite_existing, ec);
            if (ec) {
                std::fprintf(stderr, "copy_resources: %s: %s\n", e.path().c_str(), ec.message().c_str());
                return 1;
            }
            continue;
        }
        std::string text;
        if (!Read(e.path(), text)) {
            std::fprintf(stderr, "copy_resources: %s: unreadable\n", e.path().c_str());
            return 1;
        }
        std::string compact = Compact(text);
        if (!nlohmann::json::accept(compact)) {
            std::fprintf(stderr, "copy_resources: warning: %s is not valid JSON; copied as it is\n", e.path().c_str());
            compact = text;
        }
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out << compact;
        if (!out) {
            std::fprintf(stderr, "copy_resources: %s: could not be written\n", target.c_str());
            return 1;
        }
    }
    return 0;
}
