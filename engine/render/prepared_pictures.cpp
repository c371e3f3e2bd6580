/*
 * Keeps scaled-down copies of decoded pictures as files, one for each picture path and screen
 * size, and gives them back once the header and checksums agree with the source. A caller
 * describes a source file, asks whether a copy fits it, and then either reads the pixels or hands
 * over a new picture to keep. Lookups and reads run on the caller's thread; a single worker thread
 * takes new pictures from a queue, writes them and then trims the folder. One instance holds the
 * queue, the flags and the folder under one mutex. Until the folder has been opened, and again
 * after closing, lookups find nothing and pictures handed over are dropped.
 */
#include "engine/render/prepared_pictures.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

#include <unistd.h>

#include "engine/core/log.h"
#include "engine/data/paths.h"

namespace engine {

namespace {

constexpr char kMagic[4] = {'C', 'P', 'I', 'C'};
constexpr uint32_t kVersion = 1;
// Offset of the path: the last fixed field starts at 68 and takes 4 bytes. Moving or adding a
// field means changing this, the offsets in EncodeHeader and Decode, and kVersion, or old entries
// would be read with the wrong layout.
constexpr size_t kFixedHeader = 72;
// Longest path Decode accepts. It also bounds what Find reads, at most 72 + 1024 = 1096 bytes of
// an entry.
constexpr uint32_t kMaxPath = 1024;
constexpr const char* kSuffix = ".pic";

// The header, little-endian, at the start of an entry (the store path follows it, then the
// RGBA rows):
//   0 magic "CPIC"        4 version
//   8 source bytes       16 source modified (ns)
//  24 source width, height (u32 each)
//  32 screen width, height
//  40 picture width, height
//  48 flags (1: smooth)  52 path length
//  56 payload length (u64)
//  64 payload CRC-32     68 CRC-32 of the header before it and the path
struct Header {
    // Fixed-width values as Decode reads them. The struct itself is never copied to or from a
    // file, so its padding and the machine's byte order do not matter.
    uint64_t sourceBytes = 0;
    int64_t modified = 0;
    uint32_t sourceW = 0, sourceH = 0, screenW = 0, screenH = 0, pictureW = 0, pictureH = 0;
    uint32_t flags = 0, pathLength = 0;
    uint64_t payloadLength = 0;
    uint32_t payloadCrc = 0, headerCrc = 0;
};

// Writes v over existing bytes, lowest byte first; the string must already reach at + sizeof(T).
// Put<uint32_t>(out, 4, 1) sets bytes 4 to 7 to 01 00 00 00. A negative modification time goes
// through uint64_t and comes back unchanged from Get.
template <class T>
void Put(std::string& out, size_t at, T v) {
    for (size_t i = 0; i < sizeof(T); ++i) out[at + i] = static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xff);
}
template <class T>
T Get(std::string_view in, size_t at) {
    uint64_t v = 0;
    // The step through uint8_t matters where char is signed: a byte of 0xff would otherwise widen
    // to all ones and overwrite the higher bytes.
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(in[at + i])) << (8 * i);
    return static_cast<T>(v);
}

// Passing an earlier result as crc continues that checksum, so two separate pieces give the same
// value as if they lay end to end. The header checksum uses this to cover bytes 0 to 67 and then
// the path, skipping its own field at 68.
uint32_t Crc(const void* data, size_t size, uint32_t crc = 0) {
    return static_cast<uint32_t>(crc32_z(crc, static_cast<const Bytef*>(data), size));
}

// Mixes each byte in by xor and then a multiplication that wraps at 64 bits. Passing a result back
// as h carries on from it. Changing either constant renames every entry, so those already in the
// folder would no longer be found.
uint64_t Fnv(std::string_view s, uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Only a plain file is ever opened: a link, a pipe or a device put in the folder in place of an
// entry could lead the reader elsewhere or leave it waiting for good.
bool PlainFile(const std::filesystem::path& file) {
    std::error_code ec;
    // symlink_status looks at the link itself, not at its target. A missing file or a failed query
    // gives another type, so both count as not plain.
    return std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::regular;
}

// Reads at most `limit` bytes of the file.
std::optional<std::string> ReadFile(const std::filesystem::path& file, size_t limit) {
    if (!PlainFile(file)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string data(limit, '\0');
    in.read(data.data(), static_cast<std::streamsize>(limit));
    // A file shorter than the limit ends the read early and sets the stream's fail bit, which is
    // normal here. The string is cut to what arrived, and only bad(), a real read error, counts as
    // failure.
    data.resize(static_cast<size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    return data;
}

// Why an entry of `size` bytes is not the header (with its path) and the rows it says it
// holds; null when it is.
const char* LengthDisagrees(uint64_t size, uint64_t head, uint64_t pixels) {
    // Four bytes a pixel: a 10-byte path and a 2x2 picture give 82 + 16 = 98 bytes, and any other
    // size is refused.
    const uint64_t total = head + pixels * 4;
    if (size == total) return nullptr;
    return size < total ? "it is cut short" : "it is longer than its header says";
}

void Remove(const std::filesystem::path& file) {
    // The error is dropped: a file already gone or one that cannot be removed must not stop the
    // caller, which goes on without the entry.
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

}  // namespace

PreparedPictures& PreparedPictures::The() {
    // Never destroyed: a texture going at exit may still look something up.
    static auto* the = new PreparedPictures;
    return *the;
}

void PreparedPictures::Open(std::filesystem::path folder, size_t maxBytes) {
    // Ends any earlier writer first, since assigning to a std::thread that is still joinable
    // terminates the program. It also clears the old folder, so a failed Open leaves the store
    // closed.
    Close();
    std::string why;
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(folder, ec))) {
        // Someone else's choice of where the copies go: the link and what it leads to are
        // left exactly as they are, and this run decodes the pictures from their files.
        Log::Warning("Prepared pictures: ", folder.string(),
                     " is a symbolic link; it is not followed and this run keeps no prepared pictures");
        return;
    }
    if (!Paths::MakePrivateDirs(folder, why)) {
        Log::Warning("Prepared pictures: the folder ", folder.string(), " cannot be used (", why,
                     "); pictures decode from their files");
        return;
    }
    PreparedPictures& p = The();
    std::lock_guard lock(p._mutex);
    p._folder = std::move(folder);
    p._maxBytes = maxBytes;
    // Close leaves this set, so it is reset before the new thread starts. The thread waits for the
    // mutex held here and so sees all three fields in place.
    p._stop = false;
    p._writer = std::thread([&p] { p.Work(); });
}

void PreparedPictures::Close() {
    PreparedPictures& p = The();
    {
        std::lock_guard lock(p._mutex);
        // No thread means the store was never opened or is already closed, so closing again does
        // nothing.
        if (!p._writer.joinable()) return;
        p._stop = true;
    }
    p._wake.notify_all();
    // Joined without holding the mutex, because the worker needs it to see _stop and to finish.
    // Work leaves its loop only when the queue is empty, so a picture already waiting is still
    // written.
    p._writer.join();
    std::lock_guard lock(p._mutex);
    // Cleared only after the join: WriteEntry and Evict read the folder without the lock.
    p._folder.clear();
}

bool PreparedPictures::IsOpen() {
    PreparedPictures& p = The();
    std::lock_guard lock(p._mutex);
    return !p._folder.empty();
}

// Only the byte size and the time come from the file system; width, height and smooth are taken as
// given and must match what was passed when the entry was stored, or Decode calls the entry stale.
std::optional<PreparedPictures::Source> PreparedPictures::Describe(std::string path, const std::filesystem::path& file,
                                                                   int width, int height, bool smooth) {
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(file, ec);
    if (ec) return std::nullopt;
    const auto modified = std::filesystem::last_write_time(file, ec);
    if (ec) return std::nullopt;
    Source s;
    s.path = std::move(path);
    s.file = file;
    s.fileSize = size;
    // Counted from the file clock's own epoch. The value is only compared for equality with the
    // one stored in an entry, so it need not be a calendar time.
    s.modified = std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
    s.width = width;
    s.height = height;
    s.smooth = smooth;
    return s;
}

bool PreparedPictures::Worth(const Source& source, int width, int height) {
    const size_t full = static_cast<size_t>(source.width) * static_cast<size_t>(source.height);
    const size_t kept = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    // The last test asks for at most three quarters of the source's pixels. For 2700x1280 kept at
    // 1519x720, 1,093,680 * 4 = 4,374,720 is under 3,456,000 * 3 = 10,368,000, so it is kept; a
    // 1000x1000 source at 900x900 is not, as 3,240,000 exceeds 3,000,000. Sizes are checked as
    // positive because negative ones were turned into 0 above.
    return source.smooth && full >= kMinSourcePixels && width > 0 && height > 0 && width <= source.width &&
           height <= source.height && kept * 4 <= full * 3;
}

// Only the path and the screen go into the name, so a picture made from a changed source replaces
// the stale entry instead of lying beside it. Two paths could share a hash; Decode compares the
// full path and screen, so a clash is refused, not shown.
std::string PreparedPictures::FileName(const Source& source, Screen screen) {
    uint64_t h = Fnv(source.path);
    h = Fnv(std::to_string(screen.width) + "x" + std::to_string(screen.height), h);
    char name[32];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
    return std::string(name) + kSuffix;
}

namespace {
// The header and path of an entry: its pixels follow.
std::string EncodeHeader(const PreparedPictures::Source& source, PreparedPictures::Screen screen, const Bitmap& picture) {
    // Taken from the dimensions, so rgba must hold at least width * height * 4 bytes, already in
    // RGBA order: the checksum below covers exactly those bytes as they will be written.
    const uint64_t payload = static_cast<uint64_t>(picture.width) * static_cast<uint64_t>(picture.height) * 4;
    std::string out(kFixedHeader, '\0');
    std::memcpy(out.data(), kMagic, 4);
    Put<uint32_t>(out, 4, kVersion);
    Put<uint64_t>(out, 8, source.fileSize);
    Put<int64_t>(out, 16, source.modified);
    Put<uint32_t>(out, 24, static_cast<uint32_t>(source.width));
    Put<uint32_t>(out, 28, static_cast<uint32_t>(source.height));
    Put<uint32_t>(out, 32, static_cast<uint32_t>(screen.width));
    Put<uint32_t>(out, 36, static_cast<uint32_t>(screen.height));
    Put<uint32_t>(out, 40, static_cast<uint32_t>(picture.width));
    Put<uint32_t>(out, 44, static_cast<uint32_t>(picture.height));
    Put<uint32_t>(out, 48, source.smooth ? 1u : 0u);
    Put<uint32_t>(out, 52, static_cast<uint32_t>(source.path.size()));
    Put<uint64_t>(out, 56, payload);
    Put<uint32_t>(out, 64, Crc(picture.rgba.data(), static_cast<size_t>(payload)));
    out += source.path;
    // Comes last because it covers the first 68 bytes, including the pixel checksum at 64, and
    // they must be final by now.
    Put<uint32_t>(out, 68, Crc(source.path.data(), source.path.size(), Crc(out.data(), 68)));
    return out;
}
}  // namespace

std::string PreparedPictures::Encode(const Source& source, Screen screen, const Bitmap& picture) {
    std::string out = EncodeHeader(source, screen, picture);
    out.append(reinterpret_cast<const char*>(picture.rgba.data()), picture.rgba.size());
    return out;
}

std::optional<Bitmap> PreparedPictures::Decode(std::string_view bytes, const Source& source, Screen screen,
                                               std::string& why, bool headerOnly) {
    // The size test comes first: every fixed field read below lies within these 72 bytes.
    if (bytes.size() < kFixedHeader || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        why = "not a prepared picture";
        return std::nullopt;
    }
    if (Get<uint32_t>(bytes, 4) != kVersion) {
        why = "written by another version";
        return std::nullopt;
    }
    Header h;
    h.sourceBytes = Get<uint64_t>(bytes, 8);
    h.modified = Get<int64_t>(bytes, 16);
    h.sourceW = Get<uint32_t>(bytes, 24);
    h.sourceH = Get<uint32_t>(bytes, 28);
    h.screenW = Get<uint32_t>(bytes, 32);
    h.screenH = Get<uint32_t>(bytes, 36);
    h.pictureW = Get<uint32_t>(bytes, 40);
    h.pictureH = Get<uint32_t>(bytes, 44);
    h.flags = Get<uint32_t>(bytes, 48);
    h.pathLength = Get<uint32_t>(bytes, 52);
    h.payloadLength = Get<uint64_t>(bytes, 56);
    h.payloadCrc = Get<uint32_t>(bytes, 64);
    h.headerCrc = Get<uint32_t>(bytes, 68);
    // The path length is used before the header checksum can be tested, since that checksum covers
    // the path. Bounding it here keeps a damaged value from reaching past the bytes given.
    if (h.pathLength > kMaxPath || bytes.size() < kFixedHeader + h.pathLength) {
        why = "its header is cut short";
        return std::nullopt;
    }
    const std::string_view path = bytes.substr(kFixedHeader, h.pathLength);
    if (Crc(path.data(), path.size(), Crc(bytes.data(), 68)) != h.headerCrc) {
        why = "its header is damaged";
        return std::nullopt;
    }
    // The name is only a hash, so this catches a clash or an entry file that was renamed.
    if (path != source.path || h.screenW != static_cast<uint32_t>(screen.width) ||
        h.screenH != static_cast<uint32_t>(screen.height)) {
        why = "it belongs to another picture";
        return std::nullopt;
    }
    // Any difference from the source as it is now makes the entry stale, including an edit that
    // keeps the byte size but changes the time.
    if (h.sourceBytes != source.fileSize || h.modified != source.modified ||
        h.sourceW != static_cast<uint32_t>(source.width) || h.sourceH != static_cast<uint32_t>(source.height) ||
        (h.flags & 1u) != (source.smooth ? 1u : 0u)) {
        why = "its source file has changed";
        return std::nullopt;
    }
    // Never larger than the source: that bounds what is read for it.
    if (h.pictureW == 0 || h.pictureH == 0 || h.pictureW > h.sourceW || h.pictureH > h.sourceH ||
        h.payloadLength != static_cast<uint64_t>(h.pictureW) * h.pictureH * 4) {
        why = "its sizes do not agree";
        return std::nullopt;
    }
    // With headerOnly the bytes are just the start of the entry, so their length says nothing.
    // Find and Read then compare the file's real size themselves.
    if (const char* wrong = LengthDisagrees(bytes.size(), kFixedHeader + h.pathLength,
                                            static_cast<uint64_t>(h.pictureW) * h.pictureH);
        !headerOnly && wrong) {
        why = wrong;
        return std::nullopt;
    }
    Bitmap out;
    out.width = static_cast<int>(h.pictureW);
    out.height = static_cast<int>(h.pictureH);
    // The result has its dimensions but an empty rgba; Find uses only the size and Read fills in
    // the rows.
    if (headerOnly) return out;
    const std::string_view payload = bytes.substr(kFixedHeader + h.pathLength);
    if (Crc(payload.data(), payload.size()) != h.payloadCrc) {
        why = "its pixels are damaged";
        return std::nullopt;
    }
    out.rgba.assign(reinterpret_cast<const uint8_t*>(payload.data()),
                    reinterpret_cast<const uint8_t*>(payload.data()) + payload.size());
    return out;
}

// The pixel checksum is not looked at, so a Read after a successful Find can still return nullopt
// and the caller must be ready to decode the source.
std::optional<PreparedPictures::Screen> PreparedPictures::Find(const Source& source, Screen screen) {
    std::filesystem::path folder;
    {
        PreparedPictures& p = The();
        std::lock_guard lock(p._mutex);
        // Copied so that the mutex is free during the file access below.
        folder = p._folder;
    }
    // A 1x1 picture passes every size test for a source large enough, so this asks only whether
    // the source itself could have an entry, and spares small pictures a look at the disk.
    if (folder.empty() || !Worth(source, 1, 1)) return std::nullopt;
    const std::filesystem::path file = folder / FileName(source, screen);
    std::error_code ec;
    const auto type = std::filesystem::symlink_status(file, ec).type();
    if (type == std::filesystem::file_type::not_found) return std::nullopt;  // none kept: the usual first time
    auto head = ReadFile(file, kFixedHeader + kMaxPath);
    if (!head) {
        Log::Warning("Prepared picture ", file.filename().string(), " of ", source.path, " is not used (",
                     type == std::filesystem::file_type::regular ? "it cannot be read" : "it is not a plain file",
                     "); the picture decodes from its file");
        // Removing it means the next lookup finds nothing and stays quiet, and Store can put a
        // good entry there.
        Remove(file);
        return std::nullopt;
    }
    std::string why;
    auto found = Decode(*head, source, screen, why, true);
    // If the size cannot be read, ec is set, the length test is skipped and the header's answer
    // stands; Read tests the length again.
    const uint64_t size = found ? std::filesystem::file_size(file, ec) : 0;
    if (const char* wrong = found && !ec ? LengthDisagrees(size, kFixedHeader + source.path.size(),
                                                           static_cast<uint64_t>(found->width) * found->height)
                                         : nullptr) {
        found.reset();
        why = wrong;
    }
    if (!found) {
        Log::Warning("Prepared picture ", file.filename().string(), " of ", source.path, " is not used (", why,
                     "); the picture decodes from its file");
        Remove(file);
        return std::nullopt;
    }
    return Screen{found->width, found->height};
}

std::optional<Bitmap> PreparedPictures::Read(const Source& source, Screen screen) {
    std::filesystem::path folder;
    {
        PreparedPictures& p = The();
        std::lock_guard lock(p._mutex);
        folder = p._folder;
    }
    if (folder.empty()) return std::nullopt;
    const std::filesystem::path file = folder / FileName(source, screen);
    std::string why = "it cannot be read";
    std::optional<Bitmap> picture;
    // The header first, then the rows straight into the picture: never more than the entry
    // this source can have is read, whatever the file holds.
    std::error_code ec;
    // A missing entry returns without a log line; only something other than a plain file is
    // reported and removed.
    if (!PlainFile(file)) {
        if (std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::not_found) {
            Log::Warning("Prepared picture ", file.filename().string(), " of ", source.path,
                         " is not used (it is not a plain file); the picture decodes from its file");
            Remove(file);
        }
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    const uint64_t size = in ? std::filesystem::file_size(file, ec) : 0;
    // Uses the length of the expected path, not one from the file. An entry with a longer path
    // fails in Decode as cut short, and one with another path as belonging to another picture.
    const uint64_t head = kFixedHeader + source.path.size();
    if (in && !ec && size >= head) {
        std::string bytes(head, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(head));
        if (in.gcount() == static_cast<std::streamsize>(head)) picture = Decode(bytes, source, screen, why, true);
        const uint64_t pixels = picture ? static_cast<uint64_t>(picture->width) * static_cast<uint64_t>(picture->height) : 0;
        // Done before the resize below, so the memory taken matches both the header and the file's
        // real length.
        if (const char* wrong = picture ? LengthDisagrees(size, head, pixels) : nullptr) {
            why = wrong;
            picture.reset();
        }
        if (picture) {
            // The rows are read in place, which is why the pixel checksum is tested here and not
            // in Decode: no second buffer of the picture's size is needed.
            picture->rgba.resize(static_cast<size_t>(pixels) * 4);
            in.read(reinterpret_cast<char*>(picture->rgba.data()), static_cast<std::streamsize>(picture->rgba.size()));
            if (in.gcount() != static_cast<std::streamsize>(picture->rgba.size())) {
                why = "it is cut short";
                picture.reset();
            } else if (Crc(picture->rgba.data(), picture->rgba.size()) != Get<uint32_t>(bytes, 64)) {
                why = "its pixels are damaged";
                picture.reset();
            }
        }
    } else if (in) {
        why = "it is cut short";
    }
    if (!picture) {
        // Every failure meets here with its reason in why. A file that vanished after the first
        // check is not worth a warning.
        if (in.is_open() || std::filesystem::exists(file, ec))
            Log::Warning("Prepared picture ", file.filename().string(), " of ", source.path, " is not used (", why,
                         "); the picture decodes from its file");
        in.close();
        Remove(file);
        return std::nullopt;
    }
    // Used now: the budget keeps it over entries used longer ago.
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now(), ec);
    return picture;
}

void PreparedPictures::Store(const Source& source, Screen screen, Bitmap picture, bool argb) {
    // Worth rules out zero and negative sizes before they are multiplied. The exact byte count is
    // what lets EncodeHeader and WriteEntry take the rows without checking again.
    if (!Worth(source, picture.width, picture.height) ||
        picture.rgba.size() != static_cast<size_t>(picture.width) * picture.height * 4)
        return;
    PreparedPictures& p = The();
    {
        std::lock_guard lock(p._mutex);
        if (p._folder.empty()) return;
        // One picture waits at most (the one being written aside): pictures waiting are memory
        // held, and one not kept now is kept another time.
        if (!p._writes.empty()) return;
        p._writes.push_back({source, screen, std::move(picture), argb});
    }
    p._wake.notify_one();
}

void PreparedPictures::Flush() {
    PreparedPictures& p = The();
    std::unique_lock lock(p._mutex);
    // Both tests are needed: the worker takes a picture off the queue before writing it, so an
    // empty queue alone does not mean the write is done. With nothing queued or under way this
    // returns at once.
    p._idle.wait(lock, [&] { return p._writes.empty() && !p._busy; });
}

void PreparedPictures::Work() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stop || !_writes.empty(); });
        if (_writes.empty()) break;  // stopping, and nothing left to write
        Write w = std::move(_writes.front());
        _writes.pop_front();
        // Set under the same lock as the pop, so Flush can never see an empty queue and an idle
        // worker while this picture is still unwritten.
        _busy = true;
        // The disk work runs unlocked so that Store, Find and Read on other threads do not wait
        // for it.
        lock.unlock();
        WriteEntry(w);
        Evict();
        lock.lock();
        _busy = false;
        _idle.notify_all();
    }
    _idle.notify_all();
}

void PreparedPictures::WriteEntry(Write& w) {
    // Bytes 10 20 30 FF become 30 20 10 FF. This must come before EncodeHeader, whose checksum has
    // to match the bytes written. The swap changes the queued picture itself, so each picture may
    // pass through here once only.
    if (w.argb)  // B G R A bytes to R G B A
        for (size_t i = 0; i + 3 < w.picture.rgba.size(); i += 4) std::swap(w.picture.rgba[i], w.picture.rgba[i + 2]);
    // The pixels go from the picture itself: no second copy of them is made.
    const std::string head = EncodeHeader(w.source, w.screen, w.picture);
    const std::filesystem::path file = _folder / FileName(w.source, w.screen);
    // In the same folder, so the rename stays within one file system and replaces the old entry in
    // one step. The process id keeps two running programs from writing the same temporary file,
    // and ".tmp" is what Evict looks for.
    const std::filesystem::path temp = file.string() + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(head.data(), static_cast<std::streamsize>(head.size()));
        out.write(reinterpret_cast<const char*>(w.picture.rgba.data()),
                  static_cast<std::streamsize>(w.picture.rgba.size()));
        // Closed before the test because buffered bytes may fail only when flushed, for example on
        // a full disk. The test also catches a file that could not be opened, since the writes
        // then fail too.
        out.close();
        if (!out) {
            Log::Warning("Prepared picture of ", w.source.path, " could not be written to ", _folder.string());
            Remove(temp);
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        Log::Warning("Prepared picture of ", w.source.path, " could not be put in place: ", ec.message());
        Remove(temp);
    }
}

// Runs on the worker after each write. An entry's modification time serves as its time of last
// use, since Read sets it to now.
void PreparedPictures::Evict() {
    struct Kept {
        std::filesystem::path file;
        std::filesystem::file_time_type used;
        uint64_t bytes;
    };
    std::vector<Kept> kept;
    uint64_t total = 0;
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& e : std::filesystem::directory_iterator(_folder, ec)) {
        // A separate error for each file: one that disappears during the walk is skipped and the
        // others are still counted. If the folder cannot be listed, the loop has nothing to visit.
        std::error_code fe;
        if (!e.is_regular_file(fe)) continue;
        const std::string name = e.path().filename().string();
        const auto used = e.last_write_time(fe);
        if (fe) continue;
        // A temporary file an earlier run left behind when it stopped mid-write.
        if (name.find(".tmp") != std::string::npos) {
            // Younger ones are left alone, as another running program may still be writing them.
            if (now - used > std::chrono::minutes(10)) Remove(e.path());
            continue;
        }
        // Files with other endings are neither counted nor removed. The length test keeps size() -
        // 4 from wrapping below zero.
        if (name.size() < 4 || name.compare(name.size() - 4, 4, kSuffix) != 0) continue;
        const uint64_t bytes = e.file_size(fe);
        if (fe) continue;
        kept.push_back({e.path(), used, bytes});
        total += bytes;
    }
    if (total <= _maxBytes) return;
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; });
    // Oldest first, stopping once the rest fits: with a 64 MiB budget and entries of 30, 25 and 20
    // MiB, oldest first, the 30 MiB one goes and 45 MiB stay.
    for (const Kept& k : kept) {
        if (total <= _maxBytes) break;
        Remove(k.file);
        total -= k.bytes;
    }
}

}  // namespace engine
