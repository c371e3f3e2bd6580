// The resource folder's manifest: every entry the store keeps names a file inside the folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/data/resource_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The initialiser of a static runs once per process, so logging is silenced on the first input
    // and not again.
    static bool quiet = (engine::Log::SetStderr(false), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::ResourceStore::UseManifest("/nonexistent-root", text, "fuzz manifest");
    for (const engine::ResourceEntry* e : engine::ResourceStore::Folder("")) {
        std::string full = engine::ResourceStore::FullPath(*e).string();
        // The slash ending the prefix rejects a sibling such as "/nonexistent-root2", and the
        // second test finds a step upwards inside the path.
        if (full.rfind("/nonexistent-root/", 0) != 0 || full.find("/../") != std::string::npos) __builtin_trap();
        (void)engine::ResourceStore::Find(e->path, e->kind);
    }
    return 0;
}
