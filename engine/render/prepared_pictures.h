#pragma once
// Large pictures kept in the data folder at the size the software device draws them. Decoding a
// 2700x1280 background PNG takes tens of milliseconds and 13 MiB; read back as it was drawn on
// this screen (1519x720 at 1280x720), it takes a millisecond or two and a third of the memory,
// and the full-size picture is never decoded at all.
//
// An entry belongs to one source file as it was (its store path, byte size, modification time,
// size and sampling) and one screen size, since the drawn size follows the screen. Entries are
// written whole to a temporary file and renamed into place, so a reader sees an old entry or a
// new one, never half of one; the folder is kept under a byte budget, the entries used longest
// ago going first. Whatever is found in the folder is checked before use (magic, version,
// sizes, length and checksum): a stale, truncated, corrupt or foreign file is logged, removed
// and the picture decoded from its source as before.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/platform/image.h"

namespace engine {

class PreparedPictures {
public:
    // A picture file as it is now.
    struct Source {
        std::string path;  // the resource store's path: names the entry
        std::filesystem::path file;
        uint64_t fileSize = 0;
        int64_t modified = 0;  // nanoseconds since the epoch
        int width = 0, height = 0;
        bool smooth = true;
        bool operator==(const Source&) const = default;
    };
    // Where an entry applies: the screen size it was drawn on.
    struct Screen {
        int width = 0, height = 0;
        bool operator==(const Screen&) const = default;
    };

    static constexpr size_t kDefaultMaxBytes = 64u << 20;
    // Pictures smaller than this decode quickly enough as they are.
    static constexpr size_t kMinSourcePixels = 1u << 17;

    // Entries live in `folder` (made when missing), at most `maxBytes` of them.
    static void Open(std::filesystem::path folder, size_t maxBytes = kDefaultMaxBytes);
    // Waits for the writes under way and stops using the folder.
    static void Close();
    static bool IsOpen();

    // The source as the file system describes it; nullopt when the file cannot be looked at.
    static std::optional<Source> Describe(std::string path, const std::filesystem::path& file, int width,
                                          int height, bool smooth);
    // Whether a picture of this source prepared at width x height is worth keeping: the source
    // is large and the picture clearly smaller.
    static bool Worth(const Source& source, int width, int height);

    // The size of the picture kept for this source on this screen, when there is a usable
    // entry (only the header is read).
    static std::optional<Screen> Find(const Source& source, Screen screen);
    // The kept picture (RGBA, checked in full). Any thread. Nullopt, logged, when the entry is
    // missing or unusable; an unusable one is removed.
    static std::optional<Bitmap> Read(const Source& source, Screen screen);
    // Keeps the picture for this source on this screen; written by a worker thread. `argb`:
    // the rows are in the software device's order (ARGB8888) and are turned to RGBA there.
    static void Store(const Source& source, Screen screen, Bitmap picture, bool argb);
    // Waits until every write asked for so far is done (tests, exit).
    static void Flush();

    // The entry's file name in the folder.
    static std::string FileName(const Source& source, Screen screen);
    // The entry's bytes, and their reading: nullopt with `why` when the bytes are not a valid
    // entry of this source on this screen. Exposed for tests and the fuzz target.
    static std::string Encode(const Source& source, Screen screen, const Bitmap& picture);
    static std::optional<Bitmap> Decode(std::string_view bytes, const Source& source, Screen screen,
                                        std::string& why, bool headerOnly = false);

private:
    struct Write {
        Source source;
        Screen screen;
        Bitmap picture;
        bool argb = false;
    };
    static PreparedPictures& The();
    void Work();
    void WriteEntry(Write& w);
    void Evict();

    std::mutex _mutex;
    std::condition_variable _wake, _idle;
    std::deque<Write> _writes;
    bool _busy = false, _stop = false;
    std::filesystem::path _folder;
    size_t _maxBytes = kDefaultMaxBytes;
    std::thread _writer;
};

}  // namespace engine
