// Stands in for xdg-open and for a sibling game in the tests: writes each of its arguments,
// one per line, to the file $ARGV_RECORDER_OUT (written beside and renamed, so a test never
// reads half of it).
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* out = std::getenv("ARGV_RECORDER_OUT");
    if (!out) return 2;
    std::string part = std::string(out) + ".part";
    std::FILE* f = std::fopen(part.c_str(), "wb");
    if (!f) return 3;
    std::fprintf(f, "%d\n", argc - 1);
    for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    return std::rename(part.c_str(), out) == 0 ? 0 : 4;
}
