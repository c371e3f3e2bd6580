/*
 * Keeps one ordered list of resource entries, from a manifest and from in-memory mounts, and turns
 * them into shared objects through loaders registered by C++ type. A load tries the cache, then
 * walks the entries in order and keeps the first object a loader makes, noting its address so its
 * path can be found again. A type's loader must be registered before its first load. All of this
 * sits in one process-wide state without a lock, so calls that touch it must not overlap across
 * threads. Dropping a cached object releases the store's reference alone; other holders keep it
 * alive.
 */
#include "engine/data/resource_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/data/json_visitors.h"

namespace engine {
namespace {

// The loader for one C++ type. The object comes back as shared_ptr<void>, which still destroys it
// as its real type.
struct LoaderInfo {
    std::vector<std::string> kinds;
    std::function<std::shared_ptr<void>(const ResourceEntry&)> load;
};

// The type is part of the key because one path can be loaded as several types, each with its own
// cached object.
struct CacheKey {
    std::string path;
    std::type_index type;
    bool operator<(const CacheKey& o) const {
        if (path != o.path) return path < o.path;
        return type < o.type;
    }
};

struct StoreState {
    std::filesystem::path root;
    std::vector<ResourceEntry> entries;  // manifest order, then mounted ones
    // Holds a strong reference, so a use count of 1 means that nobody outside the store has the
    // resource.
    std::map<CacheKey, std::shared_ptr<void>> cache;
    // For UnloadIdle: how many sweeps in a row found the entry held by nobody.
    std::map<CacheKey, unsigned> idleSweeps;
    // From an object's address back to its store path. The address owns nothing, so a stale one
    // could later match a new object at the same place.
    std::unordered_map<const void*, std::string> pathOf;
    std::unordered_map<std::type_index, LoaderInfo> loaders;
};
// Built at the first call, so it is ready even when used during static initialization.
StoreState& S() {
    static StoreState s;
    return s;
}

bool Accepts(const LoaderInfo& l, const ResourceEntry& e) {
    for (auto& k : l.kinds)
        if (k == e.kind) return true;
    return false;
}

// Compares whole folder names: "Sprites/Cars" holds "Sprites/Cars/a", but not "Sprites/CarsOld/a",
// whose character at index 12 is 'O' instead of '/'. The folder's own path is not under it, and an
// empty folder name matches everything.
bool UnderFolder(std::string_view path, std::string_view folder) {
    if (folder.empty()) return true;
    while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// An empty file counts as read and gives an empty text, which UseManifest then refuses as JSON. On
// failure the text is left as it was.
bool ReadManifestText(const std::filesystem::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    text = ss.str();
    return true;
}

// A file name inside the store root: relative, without "..", not empty.
bool InsideRoot(const std::string& file) {
    if (file.empty() || file.find('\0') != std::string::npos) return false;
    std::filesystem::path p(file);
    // Joining an absolute path to the root would replace the root, so such names are refused here.
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    // Looks at whole path parts: "a..b.png" passes, while "a/../b.png" is refused although it
    // would end up inside the root.
    for (auto& part : p)
        if (part == "..") return false;
    return true;
}

// Why a manifest entry cannot be used ("" when it can); fills e.
std::string ManifestEntry(const detail::ojson& r, ResourceEntry& e) {
    if (!r.is_object()) return "not an object";
    for (const char* k : {"path", "file", "kind"}) {
        auto it = r.find(k);
        if (it == r.end() || !it->is_string()) return std::string("'") + k + "' is not a text";
    }
    // Indexing a const JSON object needs the key to exist; the loop above has made sure of that.
    e.path = r["path"].get<std::string>();
    e.file = r["file"].get<std::string>();
    e.kind = r["kind"].get<std::string>();
    if (e.path.empty()) return "'path' is empty";
    if (!InsideRoot(e.file)) return "'file' is not a path inside the resource folder";
    return {};
}

}  // namespace

bool ResourceStore::SetRoot(const std::filesystem::path& root) {
    StoreState& s = S();
    // The root changes and the old file entries go before the new manifest is checked, so after a
    // failure just the mounted entries are left.
    s.root = root;
    s.entries.erase(std::remove_if(s.entries.begin(), s.entries.end(),
                                   [](const ResourceEntry& e) { return !e.memory; }),
                    s.entries.end());
    std::filesystem::path file = root / "manifest.json";
    // With an error code these calls report a failure as false instead of throwing.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        Log::Error("Resource manifest missing: ", file.string());
        return false;
    }
    std::string text;
    if (!std::filesystem::is_regular_file(file, ec) || !ReadManifestText(file, text)) {
        Log::Error("Resource manifest unreadable (not a readable file): ", file.string());
        return false;
    }
    return UseManifest(root, text, file.string());
}

bool ResourceStore::UseManifest(const std::filesystem::path& root, std::string_view text, const std::string& origin) {
    StoreState& s = S();
    s.root = root;
    // Done here as well as in SetRoot, since callers may come straight to this method with the
    // text.
    s.entries.erase(std::remove_if(s.entries.begin(), s.entries.end(),
                                   [](const ResourceEntry& e) { return !e.memory; }),
                    s.entries.end());
    const std::string& file = origin;
    // With exceptions off, bad JSON gives a discarded value, which the next check catches.
    detail::ojson manifest = detail::ojson::parse(text, nullptr, false);
    // The order matters: "resources" may be indexed only once the value is known to be an object
    // with that key, as indexing a missing key would insert a null.
    if (manifest.is_discarded() || !manifest.is_object() || !manifest.contains("resources") ||
        !manifest["resources"].is_array()) {
        Log::Error("Resource manifest unreadable: ", file);
        return false;
    }
    std::vector<ResourceEntry> files;
    size_t index = 0;
    for (auto& r : manifest["resources"]) {
        ResourceEntry e;
        std::string why = ManifestEntry(r, e);
        if (!why.empty()) {
            // The index counts skipped entries too, so it is the entry's position in the
            // manifest's array. One bad entry does not stop the others from loading.
            Log::Error("Resource manifest ", file, ": entry ", index, " (",
                       r.is_object() && r.contains("path") ? r["path"].dump() : r.dump().substr(0, 80),
                       ") skipped: ", why);
        } else {
            files.push_back(std::move(e));
        }
        ++index;
    }
    // File entries go in front of mounted ones, so where both have the same path and kind, lookups
    // meet the file first.
    files.insert(files.end(), s.entries.begin(), s.entries.end());
    s.entries = std::move(files);
    return true;
}

const std::filesystem::path& ResourceStore::Root() { return S().root; }

void ResourceStore::Mount(std::string path, std::string kind, std::string content) {
    StoreState& s = S();
    for (auto& e : s.entries)
        if (e.path == path && e.kind == kind) {
            // The entry is changed in place and keeps its position. If it came from the manifest
            // it now counts as mounted: a later SetRoot keeps it, and Unmount removes it
            // altogether instead of bringing the file back.
            e.memory = std::make_shared<const std::string>(std::move(content));
            e.file.clear();
            // Cached objects of every type at this path go, whichever kind they were made from, so
            // the next load sees the new content.
            for (auto it = s.cache.begin(); it != s.cache.end();)
                it = it->first.path == path ? s.cache.erase(it) : std::next(it);
            return;
        }
    ResourceEntry e;
    e.path = std::move(path);
    e.kind = std::move(kind);
    e.memory = std::make_shared<const std::string>(std::move(content));
    s.entries.push_back(std::move(e));
}

namespace {
// Entries go only if they are mounted, but cached objects go by path alone, so a file resource
// with a matching path is loaded afresh next time.
void UnmountWhere(const std::function<bool(const std::string&)>& match) {
    StoreState& s = S();
    std::erase_if(s.entries, [&](const ResourceEntry& e) { return e.memory && match(e.path); });
    for (auto it = s.cache.begin(); it != s.cache.end();) {
        if (match(it->first.path)) {
            // The address and the key are read from the cache node, so both side tables are
            // cleared before the node is erased.
            s.pathOf.erase(it->second.get());
            s.idleSweeps.erase(it->first);
            it = s.cache.erase(it);
        } else {
            ++it;
        }
    }
}
}  // namespace

void ResourceStore::Unmount(std::string_view path) {
    UnmountWhere([path](const std::string& p) { return p == path; });
}

void ResourceStore::UnmountFolder(std::string_view folder) {
    UnmountWhere([folder](const std::string& p) { return UnderFolder(p, folder); });
}

void ResourceStore::Reset() {
    StoreState& s = S();
    s.entries.clear();
    s.cache.clear();
    s.idleSweeps.clear();
    s.pathOf.clear();
    s.root.clear();
}

// The first match in entry order wins, and an empty kind accepts whichever comes first. The
// pointer goes into the entry list, so do not keep it across a mount, an unmount or a new
// manifest.
const ResourceEntry* ResourceStore::Find(std::string_view path, std::string_view kind) {
    for (auto& e : S().entries)
        if (e.path == path && (kind.empty() || e.kind == kind)) return &e;
    return nullptr;
}

// The pointers have the same short life as the one from Find.
std::vector<const ResourceEntry*> ResourceStore::Folder(std::string_view folder) {
    std::vector<const ResourceEntry*> out;
    for (auto& e : S().entries)
        if (UnderFolder(e.path, folder)) out.push_back(&e);
    return out;
}

std::filesystem::path ResourceStore::FullPath(const ResourceEntry& e) {
    return e.memory ? std::filesystem::path{} : S().root / e.file;
}

std::optional<std::string> ResourceStore::ReadBytes(const ResourceEntry& e) {
    // Mounted content is returned as a copy, and the size caps are not applied to it.
    if (e.memory) return *e.memory;
    return ReadFile(S().root / e.file, e.kind == "json" ? kMaxJsonBytes : kMaxMediaBytes);
}

std::optional<std::string> ResourceStore::ReadFile(const std::filesystem::path& file, size_t maxBytes) {
    // Not blocking: a pipe put where a file should be must not leave the reader waiting.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // Closes the descriptor on every way out, the early returns included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Only a plain file, and none larger than any resource could be: the size a folder or a
    // device reports is no size to allocate.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<uint64_t>(st.st_size) > maxBytes)
        return std::nullopt;
    // Read in one go at its known size: a scene's sounds are read while it loads, and a
    // growing buffer copies a music track several times over.
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    char more[4096];
    for (;;) {
        // Once the buffer is full, reading goes on into the small spare one to see whether the
        // file has ended. A 10,000-byte file is usually filled by one read, and the next returns 0
        // and ends the loop. After growth, got still equals the buffer's size, so later reads use
        // the spare buffer too.
        const bool full = got == bytes.size();
        char* into = full ? more : bytes.data() + got;
        const size_t room = full ? sizeof more : bytes.size() - got;
        const ssize_t n = ::read(fd, into, room);
        if (n < 0) {
            // A signal interrupted the read before it got data, so it is simply tried again.
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        if (full) {
            // Longer than it was a moment ago (still being written): taken as it is now.
            bytes.append(more, static_cast<size_t>(n));
            // The size check at opening cannot see later growth, so the cap is checked again after
            // each append.
            if (bytes.size() > maxBytes) return std::nullopt;
        }
        got += static_cast<size_t>(n);
    }
    // Cuts off the unread zeros when the file turned out shorter than its reported size.
    bytes.resize(got);
    return bytes;
}

void ResourceStore::AddLoader(std::type_index type, std::vector<std::string> kinds,
                              std::function<std::shared_ptr<void>(const ResourceEntry&)> load) {
    // Registering a type again replaces its loader; objects already cached stay.
    S().loaders[type] = LoaderInfo{std::move(kinds), std::move(load)};
}

std::shared_ptr<void> ResourceStore::LoadErased(std::type_index type, std::string_view path,
                                                const char* typeName, bool logMissing) {
    StoreState& s = S();
    CacheKey key{std::string(path), type};
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    auto lit = s.loaders.find(type);
    if (lit == s.loaders.end()) {
        // Logged even for TryLoad, because a type without a loader is a setup mistake and not a
        // missing resource.
        Log::Error("No loader for resources of type ", typeName, " (", path, ")");
        return nullptr;
    }
    for (auto& e : s.entries) {
        // Several entries may share a path. With "a" as json and then png, a loader for png passes
        // over the first and gets the second.
        if (e.path != path || !Accepts(lit->second, e)) continue;
        std::shared_ptr<void> res = lit->second.load(e);
        // A loader that gives null lets the next matching entry have its turn. Failures are not
        // cached, so a later call tries again.
        if (!res) continue;
        s.cache[key] = res;
        s.idleSweeps.erase(key);
        s.pathOf[res.get()] = key.path;
        return res;
    }
    if (logMissing) Log::Error("Resource not found: '", path, "'");
    return nullptr;
}

std::vector<std::shared_ptr<void>> ResourceStore::LoadAllErased(std::type_index type,
                                                                std::string_view folder) {
    std::vector<std::shared_ptr<void>> out;
    StoreState& s = S();
    auto lit = s.loaders.find(type);
    if (lit == s.loaders.end()) return out;
    // Paths are gathered before any loader runs, and each is taken once even when several kinds
    // match. Resources that fail to load are left out of the result.
    std::vector<std::string> paths;
    for (auto& e : s.entries)
        if (UnderFolder(e.path, folder) && Accepts(lit->second, e) &&
            std::find(paths.begin(), paths.end(), e.path) == paths.end())
            paths.push_back(e.path);
    for (auto& p : paths)
        if (auto r = LoadErased(type, p, "", false)) out.push_back(std::move(r));
    return out;
}

void ResourceStore::Unload(std::string_view path) {
    StoreState& s = S();
    for (auto it = s.cache.begin(); it != s.cache.end();) {
        if (it->first.path == path) {
            s.pathOf.erase(it->second.get());
            it = s.cache.erase(it);
        } else {
            ++it;
        }
    }
}

// The search goes on after a match, since one object may be cached under several keys.
void ResourceStore::Unload(const void* resource) {
    if (!resource) return;
    StoreState& s = S();
    for (auto it = s.cache.begin(); it != s.cache.end();) {
        if (it->second.get() == resource) {
            s.pathOf.erase(resource);
            it = s.cache.erase(it);
        } else {
            ++it;
        }
    }
}

// With sweeps at 2, a resource nobody holds gets count 1 on the first sweep and stays, then count
// 2 on the next and is dropped. Being held at a sweep clears the count, so it starts again from 1.
size_t ResourceStore::UnloadIdle(unsigned sweeps) {
    StoreState& s = S();
    size_t n = 0;
    // Clears the side tables first, while the iterator still gives the key and the address.
    auto drop = [&](std::map<CacheKey, std::shared_ptr<void>>::iterator it) {
        s.idleSweeps.erase(it->first);
        s.pathOf.erase(it->second.get());
        ++n;
        return s.cache.erase(it);
    };
    // Counted on the cache as it stands, before anything goes.
    std::vector<CacheKey> held, idle;
    for (auto& [key, res] : s.cache) {
        if (res.use_count() > 1) {
            s.idleSweeps.erase(key);
            held.push_back(key);
        } else if (++s.idleSweeps[key] >= sweeps) {
            idle.push_back(key);
        }
    }
    // Erasing waits until the counting loop is over, as it would invalidate that loop's iterator
    // and change the use counts still to be read.
    for (const CacheKey& key : idle) drop(s.cache.find(key));
    // A resource held only by resources that just went (a sprite's texture) was not used by
    // those scenes either: it goes with them, not some loads later.
    for (bool dropped = n > 0; dropped;) {
        // Passes repeat until one drops nothing, because a drop may free a resource earlier in the
        // list. A texture held by the cache and one sprite has count 2; when the sprite goes it
        // falls to 1, and the texture follows without waiting for further sweeps.
        dropped = false;
        for (auto k = held.begin(); k != held.end();) {
            auto it = s.cache.find(*k);
            if (it != s.cache.end() && it->second.use_count() == 1) {
                drop(it);
                dropped = true;
                k = held.erase(k);
            } else {
                ++k;
            }
        }
    }
    return n;
}

// With 1, the first sweep that finds a resource unheld drops it, whatever was counted before.
size_t ResourceStore::UnloadUnused() { return UnloadIdle(1); }

// Gives an empty text for an address the store does not know, such as an object unloaded while
// someone still holds it.
std::string ResourceStore::PathOf(const void* resource) {
    auto it = S().pathOf.find(resource);
    return it == S().pathOf.end() ? std::string{} : it->second;
}

size_t ResourceStore::CachedCount() { return S().cache.size(); }

bool ResourceStore::ReadJsonAsset(const ResourceEntry& e, const std::string& typeName,
                                  const std::function<void(FieldVisitor&)>& visit) {
    auto bytes = ReadBytes(e);
    if (!bytes) {
        Log::Error("Resource '", e.path, "' could not be read");
        return false;
    }
    detail::ojson doc = detail::ojson::parse(*bytes, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Error("Resource '", e.path, "' is not a JSON object");
        return false;
    }
    // A file without "$type" is accepted. A mismatch is not logged, since LoadErased goes on to
    // the next entry at this path.
    if (auto t = doc.find("$type"); t != doc.end() && (!t->is_string() || *t != typeName))
        return false;  // another kind of JSON resource with the same path
    detail::JsonReader reader(doc, e.path);
    visit(reader);
    return true;
}

}  // namespace engine
