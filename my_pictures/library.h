#pragma once
// The pictures of the data folder's my-pictures/ as the running game knows them: scanned while
// the pack menu or the parents' corner shows, prepared on a worker, and, once ready, an item of
// the pack "myPictures" whose sprites and template live in the resource store.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "my_pictures/prepare.h"

namespace MyPictures {

class Library {
public:
    enum class State { Waiting, Preparing, Ready, Refused };
    struct Entry {
        std::string name;  // file name in my-pictures/
        std::string key;   // item key: the name's stem
        State state = State::Waiting;
        std::string why;   // for Refused
        std::string sha;
        uint64_t size = 0;
        int64_t modified = 0;
        float stableSince = 0;  // when size and time were first seen as they are now
        bool peeked = false;    // the store was asked about this version once
        bool queued = false;
    };

    static constexpr float kScanSeconds = 2.0f;
    static constexpr float kStableSeconds = 2.0f;

    // The folders under the data folder; made when missing.
    static void Open(const std::filesystem::path& dataDir);
    static void Close();
    static bool IsOpen();

    // Main thread, every frame while the pack menu or the corner shows: scans every 2 s and
    // takes what the worker finished. `force` scans now.
    static void Poll(bool force = false);
    static const std::vector<Entry>& Entries();
    // Bumped whenever the set of ready pictures changes.
    static uint64_t Generation();
    // Bumped whenever anything an entry shows changes (a file seen, gone, ready, refused).
    static uint64_t Changes();
    // The store path of a ready picture's thumbnail (its item icon).
    static std::string IconPath(const Entry& e);

    // Moves the file into my-pictures/removed/ and forgets its item; false (logged) when it
    // cannot be moved.
    static bool Remove(const std::string& name);
    // Copies the sample drawings from `samples` into my-pictures/ (names taken get -2, ...).
    static int CopySamples(const std::filesystem::path& samples);
    static const std::filesystem::path& Folder();
    // Waits until the worker has nothing left (tests, benchmarks).
    static void WaitIdle();

private:
    struct Job {
        std::string name;
        bool mayPrepare = false;
    };
    struct Done {
        std::string name;
        uint64_t size = 0;
        int64_t modified = 0;
        std::optional<Prepared> prepared;
        std::string error;
        bool notCached = false;  // only looked in the store, and it was not there
    };
    static Library& The();
    void Work();
    void Scan();
    void Take();
    void Mount(Entry& e, const Prepared& p);
    void Unmount(Entry& e);
    void RebuildPack();

    std::filesystem::path _dataDir, _folder, _cache;
    std::vector<Entry> _entries;
    float _lastScan = -1000;
    uint64_t _generation = 0, _changes = 0;
    bool _open = false;

    std::mutex _mutex;
    std::condition_variable _wake, _idle;
    std::deque<Job> _jobs;
    std::vector<Done> _done;
    bool _busy = false, _stop = false;
    std::thread _worker;
};

}  // namespace MyPictures
