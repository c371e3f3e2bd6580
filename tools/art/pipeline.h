#pragma once
// The whole art step: every source under assets/art drawn into store files.

#include <optional>
#include <string>
#include <vector>

#include "tools/art/raster.h"

namespace art {

struct OutputFile {
    std::string path;  // inside the store, with its extension
    std::string text;  // a JSON file
    std::optional<Image> image;  // or a PNG
};

struct BuildResult {
    std::vector<OutputFile> files;
    std::vector<std::string> warnings, errors;
    // Items found, as pack/key, in store order.
    std::vector<std::pair<std::string, std::string>> items;
};

// Reads and draws everything; nothing is written. Items are drawn on up to `jobs` threads
// (0: one per core).
BuildResult BuildAll(const std::string& assetsDir, int jobs = 0);

// Writes the files into the store (each one whole: written aside, then renamed), removes the
// files an earlier run wrote that this one no longer makes, and records the list in the stamp
// file, which is the build's proof that the step ran. Throws ArtError when a file cannot be
// written.
void WriteOutputs(const BuildResult& result, const std::string& storeDir, const std::string& stampFile);

}  // namespace art
