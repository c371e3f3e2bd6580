// Gives a fresh data folder an install of a chosen age: writes "firstRunData" that many hours
// before now into its preferences database, the way the game stores it.
//
//   seed_first_run <data folder> <hours>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/first_run_data.h"
#include "engine/data/preferences.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: seed_first_run <data folder> <hours>\n");
        return 2;
    }
    const std::string hoursText = argv[2];
    int hours = 0;
    auto r = std::from_chars(hoursText.data(), hoursText.data() + hoursText.size(), hours);
    if (r.ec != std::errc() || hours < 0) {
        std::fprintf(stderr, "seed_first_run: '%s' is not a number of hours\n", argv[2]);
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    if (!engine::Preferences::Open(std::filesystem::path(argv[1]) / engine::Preferences::kFileName)) return 1;
    engine::Preferences::SetString(FirstRunData::firstRunData,
                                   FirstRunData::Format(std::chrono::system_clock::now() - std::chrono::hours(hours)));
    engine::Preferences::Close();
    return 0;
}
