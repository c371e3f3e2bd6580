/*
 * Stores promotion pictures as files, with their links in preferences or queue entries, and reads
 * both back. A banner uses one key for its file and its preference, while a tile's file name is
 * computed from its slot number and the hash of its link. A tile file can therefore be found only
 * while its link is known, which sets the order of steps when a slot is replaced or cleared. Slot
 * numbers passed in are 1-based; positions in the queue's apps are 0-based.
 */
#include "promo/more_game_save.h"

#include <fstream>
#include <system_error>

#include "engine/core/log.h"
#include "engine/data/paths.h"
#include "engine/data/preferences.h"
#include "engine/platform/plist.h"
#include "engine/platform/web.h"
#include "engine/render/texture.h"
#include "promo/more_game_any_image.h"

namespace MoreGames {
namespace {

// UTF-8 to UTF-16 code units; a byte that does not start a valid sequence becomes U+FFFD, as
// a UTF-8 decoder of the engine that wrote these names would have made it.
std::u16string ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        // cont(k) checks the bounds as well as the 10xxxxxx pattern, so a sequence cut off at the
        // end of the text reads nothing past it; at(k) must be used only after cont(k) has passed.
        auto cont = [&](size_t k) { return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80; };
        auto at = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
        if (b < 0x80) {
            cp = b;
        } else if (b >= 0xC2 && b < 0xE0 && cont(1)) {
            cp = ((b & 0x1Fu) << 6) | at(1);
            len = 2;
        } else if (b >= 0xE0 && b < 0xF0 && cont(1) && cont(2)) {
            uint32_t v = ((b & 0x0Fu) << 12) | (at(1) << 6) | at(2);
            // Overlong forms and surrogates are refused: cp stays U+FFFD and len stays 1, so the
            // bytes ED A0 80 come out as three U+FFFD, one for each byte.
            if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) {
                cp = v;
                len = 3;
            }
        } else if (b >= 0xF0 && b < 0xF5 && cont(1) && cont(2) && cont(3)) {
            uint32_t v = ((b & 0x07u) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
            if (v >= 0x10000 && v <= 0x10FFFF) {
                cp = v;
                len = 4;
            }
        }
        if (cp >= 0x10000) {
            // Beyond 16 bits a surrogate pair is made: 0x1F600 leaves 0xF600, whose upper bits
            // give 0xD83D and whose lower ten bits give 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

bool WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails late, on a full disk for example, still
    // shows in the stream state returned below.
    out.close();
    return static_cast<bool>(out);
}

void DeleteIfExists(const std::filesystem::path& path) {
    // With an error code remove does not throw, and a file that does not exist is not an error.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (ec) engine::Log::Warning("Could not delete ", path.string(), ": ", ec.message());
}

// A file URL of a path: everything but unreserved characters and "/" percent-encoded, so a
// data folder with spaces or non-ASCII letters still makes a valid URL.
std::string FileUrl(const std::filesystem::path& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

}  // namespace

std::string EscapeAmpersands(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '&') out += "%26amp;";
        else out.push_back(c);
    }
    return out;
}

int32_t MoreGameSave::UrlHash(std::string_view utf8) {
    std::u16string units = ToUtf16(utf8);
    // Units at even positions go into h1, those at odd positions into h2, and the unsigned
    // arithmetic wraps at 32 bits. For "a", h1 becomes 177573 ^ 97 = 177604, h2 stays 5381 and the
    // result is 372029373. If the result for a link changed, tile files already on disk would no
    // longer be found.
    uint32_t h1 = 5381, h2 = 5381;
    for (size_t i = 0; i < units.size(); i += 2) {
        if (units[i] == 0) break;
        h1 = (h1 * 33u) ^ units[i];
        if (i + 1 >= units.size() || units[i + 1] == 0) break;
        h2 = (h2 * 33u) ^ units[i + 1];
    }
    return static_cast<int32_t>(h1 + h2 * 1566083941u);
}

std::string MoreGameSave::GetMoreGameImgPath(const std::string& url, int indexImg) {
    std::string name = keyMoreGame;
    // Slot 1 gives "mg_moreGame0_" and the hash; the hash is signed, so a minus sign can follow
    // the underscore.
    if (indexImg != -1) name += std::to_string(indexImg - 1);
    return name + "_" + std::to_string(UrlHash(url));
}

std::filesystem::path MoreGameSave::FilePath(const std::string& name) { return engine::Paths::DataDir() / name; }

MoreGamesQueue::SaveData& MoreGameSave::MoregameImgQueue() {
    if (!_MoreGameImgQueue) {
        _MoreGameImgQueue = std::make_unique<MoreGamesQueue>();
        _MoreGameImgQueue->saveData.Load();
    }
    return _MoreGameImgQueue->saveData;
}

void MoreGameSave::ResetForTests() { _MoreGameImgQueue.reset(); }

bool MoreGameSave::SaveBanner(const std::string& key, std::string_view bytes, const std::string& url) {
    if (!WriteFile(FilePath(key), bytes)) {
        engine::Log::Error("Err: not save banner ", key);
        // The stored link is dropped as well, so that it does not stand beside a picture that
        // failed to be written.
        engine::Preferences::DeleteKey(key);
        return false;
    }
    engine::Preferences::SetString(key, url);
    return true;
}

engine::Routine MoreGameSave::GetBannerAsync(const char* keyName, BannerCallback callback) {
    // Copied into the coroutine's frame, because keyName is a bare pointer whose text might not
    // last through the wait.
    const std::string key = keyName;
    std::string link = engine::Preferences::GetString(key);
    std::optional<engine::Bitmap> image;
    std::error_code ec;
    const std::filesystem::path path = FilePath(key);
    if (std::filesystem::exists(path, ec)) {
        auto request = engine::Web::Get(FileUrl(path));
        co_await engine::Web::Wait(request);
        const engine::WebResult& r = request->Result();
        if (!r.Ok()) {
            engine::Log::Error("The cached picture ", key, " could not be read: ", r.error);
        } else {
            image = engine::DecodeImage(r.body, "cached " + key);
            // An 8 x 8 picture is what a failed load leaves behind, not a banner.
            if (image && image->width == 8 && image->height == 8) image.reset();
        }
    }
    // Reached with or without a picture: for a missing or unreadable file the image is empty, but
    // the stored link is still passed.
    if (callback) callback(std::move(image), std::move(link));
}

void MoreGameSave::Clear(const std::string& key) {
    engine::Preferences::DeleteKey(key);
    std::error_code ec;
    if (std::filesystem::exists(FilePath(key), ec)) DeleteIfExists(FilePath(key));
}

void MoreGameSave::SaveMoreGameImg(const std::string& bytes, const std::string& nameApp, const std::string& url,
                                   int index) {
    // This comes first because it returns the entry the slot held, whose url is needed below to
    // name the old file.
    MoreGamesQueue::Data old = MoregameImgQueue().AddNew(nameApp, url, index);
    const std::string fresh = GetMoreGameImgPath(url, index);
    bool written = false;
    if (!bytes.empty()) {
        const std::filesystem::path path = FilePath(fresh);
        engine::Log::Info("Save img:", path.string());
        written = WriteFile(path, bytes);
        if (!written) engine::Log::Error("The more-games picture could not be written to ", path.string());
    }
    // With a new link the old file is deleted. With the same link it is kept if just written, but
    // deleted if the write failed or bytes was empty, so a freed slot leaves no old picture
    // behind.
    if (!old.url.empty()) {
        const std::string stale = GetMoreGameImgPath(old.url, index);
        // The same link in the same slot names the file just written: keep it.
        if (!(written && stale == fresh)) {
            std::error_code ec;
            if (std::filesystem::exists(FilePath(stale), ec)) DeleteIfExists(FilePath(stale));
        }
    }
}

void MoreGameSave::GetMoreBanners(bool getFirstOnly, const BannersCallback& callback) {
    std::vector<MoreGamesQueue::Data> entries = MoregameImgQueue().apps;
    if (getFirstOnly && entries.size() > 1) entries.resize(1);
    // One place per entry, null until a picture loads, so the callback can match pictures and
    // entries by index.
    std::vector<std::shared_ptr<engine::Texture>> images(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].url.empty()) continue;
        const std::filesystem::path path = FilePath(GetMoreGameImgPath(entries[i].url, static_cast<int>(i) + 1));
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) continue;
        if (std::optional<engine::Bitmap> bmp = engine::LoadImageFile(path.string()))
            images[i] = std::make_shared<engine::Texture>(std::move(*bmp), path.filename().string());
    }
    if (callback) callback(std::move(images), std::move(entries));
}

void MoreGameSave::RemoveMoreBanners(int index) {
    auto& queue = MoregameImgQueue();
    // Slot 0, negative numbers and numbers past the end of the queue are ignored.
    if (index < 1 || static_cast<size_t>(index) > queue.apps.size()) return;
    MoreGamesQueue::Data& entry = queue.apps[static_cast<size_t>(index - 1)];
    // The name depends on entry.url, so it must be taken before the entry is cleared.
    const std::string file = GetMoreGameImgPath(entry.url, index);
    entry = {};
    queue.Save();
    std::error_code ec;
    if (std::filesystem::exists(FilePath(file), ec)) DeleteIfExists(FilePath(file));
}

std::string MoreGameSave::SavedUrls() {
    return "smallBanner=" + EscapeAmpersands(engine::Preferences::GetString(keyBanner)) +
           "&Interstitial=" + EscapeAmpersands(engine::Preferences::GetString(keyInterstitial)) + "&image='" +
           EscapeAmpersands(engine::Preferences::GetString(keyMoreGame)) + "'";
}

// Here rather than beside ReadTile, so that reading an answer needs nothing of the cache
// (the fuzz target links the reader alone).
bool MoreGameAnyImage::SaveMewImage(const engine::PlistView& dict, int index) {
    Tile tile;
    std::string error;
    Read r = ReadTile(dict, index, tile, error);
    if (r == Read::Absent) return false;
    if (r == Read::Malformed) {
        engine::Log::Error("More games: a malformed tile ", index, ": ", error);
        return false;
    }
    // A tile read as Ok with empty bytes comes through here too, and counts as saved.
    MoreGameSave::SaveMoreGameImg(tile.bytes, tile.nameApp, tile.url, index);
    return true;
}

}  // namespace MoreGames
