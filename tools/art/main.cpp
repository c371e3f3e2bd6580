// The art step of the content pipeline (see docs/art.md).
//   make_art build <assets/art> <store dir> <stamp file> [--jobs N]
//   make_art preview <assets/art> <store dir> <preview dir>
//   make_art icon <icon source> <icon theme dir> <icon name> <store dir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/art/icon.h"
#include "tools/art/pipeline.h"
#include "tools/art/preview.h"

namespace {

// Exit code 2 marks a bad command line, while a run that started and failed gives 1.
int Usage() {
    std::fprintf(stderr,
                 "usage: make_art build <assets/art> <store dir> <stamp file> [--jobs N]\n"
                 "       make_art preview <assets/art> <store dir> <preview dir>\n"
                 "       make_art icon <icon source> <icon theme dir> <icon name> <store dir>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The shortest commands, build and preview, have a mode and three arguments, so argc is at
    // least 5. This check makes argv[2] to argv[4] readable in every mode below.
    if (argc < 5) return Usage();
    std::string mode = argv[1];
    try {
        if (mode == "build") {
            int jobs = 0;
            for (int i = 5; i < argc; ++i) {
                // The number is taken with ++i so that the loop does not read it as an option. A
                // last "--jobs" without a number ends in the usage text, and text that is no
                // number gives 0, one thread per core.
                if (std::strcmp(argv[i], "--jobs") == 0 && i + 1 < argc)
                    jobs = std::atoi(argv[++i]);
                else
                    return Usage();
            }
            auto t0 = std::chrono::steady_clock::now();
            art::BuildResult r = art::BuildAll(argv[2], jobs);
            for (auto& w : r.warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
            for (auto& e : r.errors) std::fprintf(stderr, "error: %s\n", e.c_str());
            // Errors end the run before WriteOutputs, so the store and the stamp file stay as the
            // last good run left them.
            if (!r.errors.empty()) {
                std::fprintf(stderr, "make_art: %zu error(s); nothing written\n", r.errors.size());
                return 1;
            }
            art::WriteOutputs(r, argv[3], argv[4]);
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            std::printf("make_art: %zu items, %zu files in %.0f ms\n", r.items.size(), r.files.size(), ms);
            return 0;
        }
        if (mode == "icon") {
            if (argc != 6) return Usage();
            art::WriteIcons(argv[2], argv[3], argv[4], argv[5]);
            std::printf("make_art: icon %s in %zu sizes and scalable\n", argv[4], art::IconSizes().size());
            return 0;
        }
        if (mode == "preview") {
            if (argc != 5) return Usage();
            int problems = art::WritePreviews(argv[2], argv[3], argv[4]);
            std::printf("make_art: previews in %s (%d problem(s))\n", argv[4], problems);
            // The previews are written even with problems; the exit code only tells that some were
            // reported.
            return problems == 0 ? 0 : 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_art: %s\n", e.what());
        return 1;
    }
    // Reached only when the mode is none of the three.
    return Usage();
}
