#pragma once
// A parent's own SVG drawing made into a puzzle item of the pack "myPictures": read safely,
// checked, drawn part by part and turned into the sprites and the template the game scene
// loads, like a built-in item's. Nothing here touches the game's state, so workers and the
// command line use it as they are.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace MyPictures {

constexpr const char* kPackKey = "myPictures";
constexpr const char* kFolderName = "my-pictures";
constexpr const char* kRemovedFolderName = "removed";
constexpr const char* kCacheFolderName = "my-pictures-prepared";
// Part of every prepared picture's key: a change to how pictures are prepared makes every
// prepared picture stale.
constexpr int kPreparationVersion = 1;

// What a preparation makes, all screen-independent: files by name ("part0.png",
// "silhouette.png", "icon.png", "icon.json", "item.json", "anim.json").
struct Prepared {
    std::string sha;  // hex SHA-256 of the file's bytes
    std::vector<std::pair<std::string, std::string>> files;
    const std::string* File(std::string_view name) const;
};

struct PrepareResult {
    std::optional<Prepared> prepared;
    std::string error;  // why the drawing was refused
};

std::string Sha256Hex(std::string_view bytes);
// The store folder of a prepared picture's sprites: "Sprites/MyPictures/<first 16 of sha>".
std::string SpriteFolder(const std::string& sha);

// Any thread.
PrepareResult Prepare(std::string_view bytes);

struct FileRead {
    std::optional<std::string> bytes;
    std::string error;
};
// Opens with O_RDONLY|O_NONBLOCK|O_CLOEXEC|O_NOFOLLOW and checks with fstat: a link, a FIFO, a
// folder or anything else but a regular file is refused, as is a file over the size limit.
FileRead ReadPictureFile(const std::filesystem::path& file);

// The prepared-pictures store for drawings: one folder per picture named by its sha and the
// preparation version, written whole under a "." name and renamed into place.
std::optional<Prepared> LoadCached(const std::filesystem::path& cacheDir, const std::string& sha);
bool StoreCached(const std::filesystem::path& cacheDir, const Prepared& p);
void RemoveCached(const std::filesystem::path& cacheDir, const std::string& sha);

// `constructor --add-picture FILE.svg...`: each file checked, copied into the data folder's
// my-pictures/ through a "." temporary and a rename (a taken name becomes name-2.svg, ...),
// and prepared into the store; one line per file on `out`. 0 when all were added, else 1.
int AddPictures(const std::filesystem::path& dataDir, const std::vector<std::string>& files, std::FILE* out);

// The item key of a picture file: its name's stem.
std::string KeyOf(const std::filesystem::path& file);
// Whether a name in my-pictures/ is one the scan reads (*.svg, not starting with ".").
bool IsPictureName(const std::string& name);

}  // namespace MyPictures
