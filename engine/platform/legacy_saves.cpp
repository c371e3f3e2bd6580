#include "engine/platform/legacy_saves.h"

#include <fstream>
#include <system_error>

#include "engine/core/log.h"
#include "engine/data/paths.h"
#include "engine/platform/text_checks.h"

namespace engine {

std::string FileLegacySaves::ReadRecords() {
    std::filesystem::path file = _file;
    if (file.empty()) {
        if (Paths::DataDir().empty()) {
            _log = "legacy saves: there is no data folder";
            Log::Warning(_log);
            return {};
        }
        file = Paths::DataDir() / kFileName;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        // Not an error: most players never had the earlier edition. The caller logs LogText().
        _log = "legacy saves: no file at " + file.string();
        return {};
    }
    auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxBytes) {
        _log = "legacy saves: " + file.string() + " is not readable or larger than " +
               std::to_string(kMaxBytes) + " bytes; not read";
        Log::Error(_log);
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) {
        _log = "legacy saves: reading " + file.string() + " failed";
        Log::Error(_log);
        return {};
    }
    bytes.resize(static_cast<size_t>(in.gcount()));
    size_t replaced = 0;
    std::string text = ToValidUtf8(bytes, &replaced);
    _log = "legacy saves: read " + std::to_string(bytes.size()) + " bytes from " + file.string();
    if (replaced > 0) {
        _log += "; " + std::to_string(replaced) + " invalid UTF-8 sequences replaced";
        Log::Warning(_log);
    }
    return text;
}

}  // namespace engine
