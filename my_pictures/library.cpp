/*
 * Keeps a list of entries in step with a folder of pictures and turns the usable ones into mounted
 * resources and items of a pack. Poll drives it: Scan compares the folder with the entries and
 * queues jobs, one worker thread reads, hashes and prepares the files, and a later Poll mounts the
 * results through Take. The entries and mounted resources are handled only on the calling side;
 * jobs, results and the stop and busy flags pass between the threads under the mutex. Open must
 * come before polling, and Close joins the worker before the lists are emptied.
 */
#include "my_pictures/library.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/finished_items.h"
#include "core/game_controller.h"
#include "engine/art/svg_structure.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/resource_store.h"
#include "engine/platform/text_checks.h"

namespace MyPictures {

namespace fs = std::filesystem;

namespace {

std::string PrefabPath(const std::string& key) { return std::string("Prefabs/") + kPackKey + "/" + key; }
// The folder depends on the drawing and the file name on the key, so two files with the same
// drawing share textures while each has its own icon sprite.
std::string IconSpritePath(const std::string& sha, const std::string& key) {
    return SpriteFolder(sha) + "/icon-" + Sha256Hex(key).substr(0, 12);
}
std::string AnimPath(const std::string& sha) { return "Animations/MyPictures/" + sha.substr(0, 16); }

// Size and modification time as the folder shows them now, without following a link.
bool Look(const fs::path& file, uint64_t& size, int64_t& modified) {
    // Nanoseconds are kept so that two saves within one second still differ. On failure the
    // outputs are left untouched.
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) return false;
    size = static_cast<uint64_t>(st.st_size);
    modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

}  // namespace

Library& Library::The() {
    static Library lib;
    return lib;
}

void Library::Open(const fs::path& dataDir) {
    Library& l = The();
    if (l._open) return;
    engine::art::InitSvgReader();
    std::error_code aec;
    l._dataDir = fs::absolute(dataDir, aec);
    if (aec) l._dataDir = dataDir;
    l._folder = l._dataDir / kFolderName;
    l._cache = l._dataDir / kCacheFolderName;
    std::error_code ec;
    fs::create_directories(l._folder, ec);
    fs::create_directories(l._cache, ec);
    l._stop = false;
    l._open = true;
    // Puts the last scan far in the past, so the first unforced Poll does not have to wait out
    // kScanSeconds.
    l._lastScan = -1000;
    // Started last, because the worker reads the folder and cache paths without taking the lock.
    l._worker = std::thread([&l] { l.Work(); });
}

void Library::Close() {
    Library& l = The();
    if (!l._open) return;
    {
        std::lock_guard lock(l._mutex);
        // Set under the mutex, so the worker cannot test the flag, miss the wake-up and then sleep
        // on. Queued jobs are dropped, but one already in progress is finished before join
        // returns.
        l._stop = true;
        l._jobs.clear();
    }
    l._wake.notify_all();
    if (l._worker.joinable()) l._worker.join();
    l._entries.clear();
    l._done.clear();
    l._open = false;
}

bool Library::IsOpen() { return The()._open; }
const std::vector<Library::Entry>& Library::Entries() { return The()._entries; }
uint64_t Library::Generation() { return The()._generation; }
uint64_t Library::Changes() { return The()._changes; }
std::string Library::IconPath(const Entry& e) { return e.state == State::Ready ? IconSpritePath(e.sha, e.key) : std::string{}; }
const fs::path& Library::Folder() { return The()._folder; }

// Waits for the worker only: its results still sit in the done list until the next Poll takes
// them.
void Library::WaitIdle() {
    Library& l = The();
    std::unique_lock lock(l._mutex);
    l._idle.wait(lock, [&l] { return (l._jobs.empty() && !l._busy) || l._stop; });
}

void Library::Poll(bool force) {
    Library& l = The();
    if (!l._open) return;
    // Results are taken on each call, not just when a scan is due. Taking them first also clears
    // their queued marks, so a scan in the same call can queue those files again.
    l.Take();
    float now = engine::Time::RealtimeSinceStartup();
    if (force || now - l._lastScan >= kScanSeconds) {
        l._lastScan = now;
        l.Scan();
    }
}

void Library::Scan() {
    float now = engine::Time::RealtimeSinceStartup();
    std::vector<std::string> seen;
    std::error_code ec;
    for (fs::directory_iterator it(_folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!IsPictureName(name)) continue;  // removed/, "." files being written, other files
        seen.push_back(name);
    }
    std::sort(seen.begin(), seen.end());
    // Files gone from the folder: their items go too.
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (!std::binary_search(seen.begin(), seen.end(), it->name)) {
            ++_changes;
            // Must run before the erase, as it works on the entry in place. It rebuilds the pack
            // while the entry is still listed, which is harmless to the result because the entry
            // is no longer Ready by then.
            Unmount(*it);
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
    for (const std::string& name : seen) {
        // A linear search, since entries added in this loop stay at the end until the final sort.
        auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.name == name; });
        uint64_t size = 0;
        int64_t modified = 0;
        // The file may vanish between the listing and this look; the next scan then drops its
        // entry.
        if (!Look(_folder / name, size, modified)) continue;
        if (it == _entries.end()) {
            Entry e;
            e.name = name;
            e.key = KeyOf(name);
            e.size = size, e.modified = modified, e.stableSince = now;
            _entries.push_back(std::move(e));
            // push_back may move the whole vector, so the iterator is fetched anew.
            it = std::prev(_entries.end());
            ++_changes;
        } else if (it->size != size || it->modified != modified) {
            // Changed: taken again once it holds still.
            ++_changes;
            Unmount(*it);
            // This also gives a refused file another try once its size or time changes. A job
            // still under way keeps its queued mark until Take drops the outdated result.
            it->state = State::Waiting;
            it->why.clear();
            it->size = size, it->modified = modified, it->stableSince = now;
            it->peeked = false;
        }
        Entry& e = *it;
        if (e.queued || e.state == State::Ready || e.state == State::Refused) continue;
        bool stable = now - e.stableSince >= kStableSeconds;
        // An unsettled file gets a single look in the store. If that finds nothing, the file is
        // queued again only when it has held still for kStableSeconds, this time with leave to
        // prepare it.
        if (!stable && e.peeked) continue;
        // A file already in the store (one --add-picture wrote, or one seen before) is taken at
        // once; any other waits until it has held still.
        e.queued = true;
        e.peeked = true;
        if (stable) e.state = State::Preparing, ++_changes;
        {
            std::lock_guard lock(_mutex);
            // The job carries the name and not a pointer, because entries may be sorted, moved or
            // erased while the worker is busy.
            _jobs.push_back({name, stable});
        }
        _wake.notify_one();
    }
    std::sort(_entries.begin(), _entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
}

void Library::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(_mutex);
            // Reached only after the previous result was pushed, so whoever sees the worker idle
            // can count on that result being in the done list.
            _busy = false;
            _idle.notify_all();
            _wake.wait(lock, [this] { return _stop || !_jobs.empty(); });
            if (_stop) return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
            // Set under the same lock as the pop, so WaitIdle never finds an empty queue while a
            // job is in hand.
            _busy = true;
        }
        Done d;
        d.name = job.name;
        fs::path file = _folder / job.name;
        // Measured before reading. If the file changes in between, the recorded size and time are
        // the old ones, and the next scan notices the difference and takes it again; measured
        // afterwards, old bytes could pass for the new version.
        Look(file, d.size, d.modified);
        FileRead read = ReadPictureFile(file);
        if (!read.bytes) {
            d.error = read.error;
        } else {
            // The store is keyed by content, so a renamed or duplicated file finds the picture
            // prepared earlier.
            std::string sha = Sha256Hex(*read.bytes);
            if (auto cached = LoadCached(_cache, sha)) {
                d.prepared = std::move(cached);
            } else if (!job.mayPrepare) {
                d.notCached = true;
            } else {
                PrepareResult r = Prepare(*read.bytes);
                if (r.prepared) {
                    // A failed store is only a warning: the prepared picture is still in memory
                    // and gets mounted as usual.
                    if (!StoreCached(_cache, *r.prepared))
                        engine::Log::Warning("My pictures: ", job.name, " could not be kept in ", _cache.string());
                    d.prepared = std::move(r.prepared);
                } else {
                    d.error = r.error;
                }
            }
        }
        std::lock_guard lock(_mutex);
        _done.push_back(std::move(d));
    }
}

void Library::Take() {
    std::vector<Done> done;
    {
        std::lock_guard lock(_mutex);
        // Swapped out under the lock so that the slow mounting below does not hold up the worker.
        done.swap(_done);
    }
    bool changed = false;
    for (Done& d : done) {
        auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.name == d.name; });
        if (it == _entries.end()) continue;
        Entry& e = *it;
        // Cleared before the checks, so that a result dropped below does not bar the file from
        // being queued again.
        e.queued = false;
        ++_changes;
        // Read as it was then: a file changed since is taken again by the next scan.
        if (d.size != e.size || d.modified != e.modified) continue;
        if (d.notCached) continue;  // waits until it holds still
        if (d.prepared) {
            Mount(e, *d.prepared);
            e.state = State::Ready;
            changed = true;
            engine::Log::Info("My pictures: ", engine::LogSafe(e.name), " is ready");
        } else {
            e.state = State::Refused;
            e.why = d.error;
            // Left in the folder untouched; the corner shows why.
            engine::Log::Error("My pictures: ", engine::LogSafe(e.name), " cannot be played: ", d.error);
        }
    }
    // Rebuilt once for the whole batch, after the new entries have become Ready.
    if (changed) RebuildPack();
}

void Library::Mount(Entry& e, const Prepared& p) {
    const std::string folder = SpriteFolder(p.sha);
    for (auto& [name, bytes] : p.files) {
        if (name.ends_with(".png")) engine::ResourceStore::Mount(folder + "/" + name.substr(0, name.size() - 4), "png", bytes);
    }
    double pivotY = 0.5;
    // The file's text is read as a plain number and held within 0 to 1, so 1.7 becomes 1 and text
    // that is no number becomes 0. Without the file the pivot stays in the middle.
    if (const std::string* pv = p.File("icon.json")) pivotY = std::clamp(std::atof(pv->c_str()), 0.0, 1.0);
    engine::ResourceStore::Mount(IconSpritePath(p.sha, e.key), "json",
                                 std::string("{\"$type\":\"Sprite\",\"texture\":\"icon.png\",\"pivot\":[0.5,") +
                                     std::to_string(pivotY) + "],\"pixelsPerUnit\":100,\"name\":" +
                                     nlohmann::json(e.key).dump() + "}");
    if (const std::string* a = p.File("anim.json")) engine::ResourceStore::Mount(AnimPath(p.sha), "json", *a);
    // anim.json is optional, but item.json is a precondition: each prepared picture passed in must
    // carry it.
    engine::ResourceStore::Mount(PrefabPath(e.key), "json", *p.File("item.json"));
    // Unmount and IconPath build the same paths again from this value.
    e.sha = p.sha;
}

void Library::Unmount(Entry& e) {
    if (e.state != State::Ready) return;
    engine::ResourceStore::Unmount(PrefabPath(e.key));
    engine::ResourceStore::Unmount(IconSpritePath(e.sha, e.key));
    // With a.svg and b.svg holding the same drawing, removing a.svg takes away its own prefab and
    // icon sprite, while the textures and animation stay for b.svg.
    bool shared = std::any_of(_entries.begin(), _entries.end(),
                              [&](const Entry& o) { return &o != &e && o.state == State::Ready && o.sha == e.sha; });
    if (!shared) {
        engine::ResourceStore::UnmountFolder(SpriteFolder(e.sha));
        engine::ResourceStore::Unmount(AnimPath(e.sha));
    }
    // Must precede the rebuild, which lists whatever is Ready.
    e.state = State::Waiting;
    RebuildPack();
}

void Library::RebuildPack() {
    // Advances even when the pack is not found, so a change of generation means the Ready set was
    // gone through again, not that the pack was filled.
    ++_generation;
    Data::PackData* pack = GameController::Data().FindPack(kPackKey);
    if (!pack) return;
    pack->_items.clear();
    pack->_iconSprites.clear();
    for (const Entry& e : _entries) {
        if (e.state != State::Ready) continue;
        // The two lists are parallel: index i in both belongs to the same entry.
        pack->_items.push_back(Data::ItemsData{e.key});
        pack->_iconSprites.push_back(IconSpritePath(e.sha, e.key));
    }
}

bool Library::Remove(const std::string& name) {
    Library& l = The();
    // Accepts only a plain name directly inside the folder; a path, a hidden file or ".." is
    // turned down.
    if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') return false;
    std::error_code ec;
    fs::path removed = l._folder / kRemovedFolderName;
    fs::create_directories(removed, ec);
    fs::path dest = removed / name;
    std::string stem = fs::path(name).stem().string();
    // If cat.svg is already taken, cat-2.svg is tried, then cat-3.svg. The link itself is
    // examined, so a link pointing nowhere also counts as taken.
    for (int n = 2; fs::exists(fs::symlink_status(dest, ec)); ++n) dest = removed / (stem + "-" + std::to_string(n) + ".svg");
    fs::rename(l._folder / name, dest, ec);
    if (ec) {
        engine::Log::Error("My pictures: ", engine::LogSafe(name), " cannot be moved to ", removed.string(), ": ",
                           ec.message());
        return false;
    }
    // A file not yet scanned has no entry; it has been moved all the same, and the call succeeds.
    auto it = std::find_if(l._entries.begin(), l._entries.end(), [&](const Entry& e) { return e.name == name; });
    if (it != l._entries.end()) {
        // Copied because the entry is erased before the stored picture is dealt with. It is empty
        // for a file that was never mounted.
        std::string sha = it->sha;
        // A file of the same name added later is a new picture: it starts unmarked.
        FinishedItems::Remove(kPackKey, it->key);
        l.Unmount(*it);
        l._entries.erase(it);
        ++l._changes;
        // The prepared picture goes too, unless another file holds the same drawing.
        if (!sha.empty() &&
            std::none_of(l._entries.begin(), l._entries.end(), [&](const Entry& e) { return e.sha == sha; }))
            RemoveCached(l._cache, sha);
    }
    engine::Log::Info("My pictures: ", engine::LogSafe(name), " moved to ", dest.string());
    return true;
}

int Library::CopySamples(const fs::path& samples) {
    Library& l = The();
    int copied = 0;
    std::error_code ec;
    for (fs::directory_iterator it(samples, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!IsPictureName(name)) continue;
        fs::path dest = l._folder / name;
        if (fs::exists(dest, ec)) continue;  // already there
        // Written under a dotted name that a scan passes over, then renamed, so a half-copied
        // sample is never picked up as a picture.
        fs::path tmp = l._folder / ("." + name + ".part");
        fs::copy_file(it->path(), tmp, fs::copy_options::overwrite_existing, ec);
        if (!ec) fs::rename(tmp, dest, ec);
        if (ec) {
            engine::Log::Error("My pictures: the sample ", name, " cannot be copied: ", ec.message());
            fs::remove(tmp, ec);
            continue;
        }
        ++copied;
    }
    if (copied == 0 && ec) engine::Log::Error("My pictures: no samples in ", samples.string());
    // Forced, so the copies are listed without waiting for the next due scan; the worker still has
    // to get them ready.
    Poll(true);
    return copied;
}

}  // namespace MyPictures
