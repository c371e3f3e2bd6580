#pragma once
// The resource store: authored and generated content by path, without file extension
// ("Prefabs/ships/0", "Sprites/Cars/hondaCar/carBody"). The build writes a manifest of every
// file; LoadAll returns a folder's resources in that manifest's order, which is stable.
// A loaded resource stays cached (so the same path gives the same object) until Unload.
// A missing resource is a logged error and a null result.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/data/field_visitor.h"

namespace engine {

struct ResourceEntry {
    std::string path;  // store path without extension
    std::string file;  // file inside the store root
    std::string kind;  // the file's extension: json, png, ogg, wav, atlas, ...
    std::shared_ptr<const std::string> memory;  // content of a mounted in-memory resource
};

class ResourceStore {
public:
    // Reads <root>/manifest.json; false (logged) when it is missing or unreadable.
    static bool SetRoot(const std::filesystem::path& root);
    // The same with the manifest's text at hand (origin names it in log lines). Entries that
    // cannot be used (wrong types, a file outside the root) are skipped with a log line.
    static bool UseManifest(const std::filesystem::path& root, std::string_view text, const std::string& origin);
    static const std::filesystem::path& Root();
    // An in-memory resource (tests, generated fixtures); replaces one with the same path/kind.
    static void Mount(std::string path, std::string kind, std::string content);
    // Forgets a mounted in-memory resource (every kind at the path), or every one under a
    // folder, and whatever the store cached of it; those still held elsewhere stay alive there.
    static void Unmount(std::string_view path);
    static void UnmountFolder(std::string_view folder);
    // Forgets entries and cached resources; loaders stay registered.
    static void Reset();

    static const ResourceEntry* Find(std::string_view path, std::string_view kind = {});
    static std::vector<const ResourceEntry*> Folder(std::string_view folder);
    // Far above any authored file (the largest are some 0.1 MB of JSON, 0.8 MB of sound).
    static constexpr size_t kMaxJsonBytes = size_t{16} << 20;
    static constexpr size_t kMaxMediaBytes = size_t{64} << 20;
    // The entry's bytes; nothing when its file is not a plain file of at most the cap of its
    // kind (16 MiB for JSON, 64 MiB for pictures, sounds and the rest), which the loaders then
    // report as a missing resource.
    static std::optional<std::string> ReadBytes(const ResourceEntry& entry);
    // A plain file's bytes, read at its size; nothing when it cannot be read, is not a plain
    // file (a folder, a pipe, a device) or holds more than maxBytes. Touches no state of the
    // store, so decode workers may call it.
    static std::optional<std::string> ReadFile(const std::filesystem::path& file, size_t maxBytes = kMaxMediaBytes);
    static std::filesystem::path FullPath(const ResourceEntry& entry);

    template <class T>
    using Loader = std::function<std::shared_ptr<T>(const ResourceEntry&)>;
    template <class T>
    static void RegisterLoader(std::vector<std::string> kinds, Loader<T> loader) {
        AddLoader(std::type_index(typeid(T)), std::move(kinds),
                  [loader = std::move(loader)](const ResourceEntry& e) -> std::shared_ptr<void> {
                      return loader(e);
                  });
    }
    // A configuration asset: a JSON file read into T through T::Fields. The file's "$type"
    // member, when present, must equal typeName.
    template <class T>
    static void RegisterJsonAsset(std::string typeName) {
        RegisterLoader<T>({"json"}, [typeName](const ResourceEntry& e) -> std::shared_ptr<T> {
            auto asset = std::make_shared<T>();
            bool ok = ReadJsonAsset(e, typeName, [&](FieldVisitor& v) { asset->Fields(v); });
            return ok ? asset : nullptr;
        });
    }

    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(
            LoadErased(std::type_index(typeid(T)), path, typeid(T).name(), true));
    }
    // Like Load, but a missing resource is not an error.
    template <class T>
    static std::shared_ptr<T> TryLoad(std::string_view path) {
        return std::static_pointer_cast<T>(
            LoadErased(std::type_index(typeid(T)), path, typeid(T).name(), false));
    }
    template <class T>
    static std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& p : LoadAllErased(std::type_index(typeid(T)), folder))
            out.push_back(std::static_pointer_cast<T>(p));
        return out;
    }
    static void Unload(std::string_view path);
    static void Unload(const void* resource);
    // Drops cached resources that nobody else holds (and what only they held); returns how many.
    static size_t UnloadUnused();
    // One sweep: drops cached resources that nobody else held at this and the `sweeps - 1`
    // sweeps before it; returns how many. Each scene load sweeps once with 2, so what the
    // scene before used is still at hand when the child goes back to it.
    static size_t UnloadIdle(unsigned sweeps);
    static std::string PathOf(const void* resource);
    static size_t CachedCount();

    // Reads a JSON asset file into a record (used by RegisterJsonAsset).
    static bool ReadJsonAsset(const ResourceEntry& e, const std::string& typeName,
                              const std::function<void(FieldVisitor&)>& visit);

private:
    static void AddLoader(std::type_index type, std::vector<std::string> kinds,
                          std::function<std::shared_ptr<void>(const ResourceEntry&)> load);
    static std::shared_ptr<void> LoadErased(std::type_index type, std::string_view path,
                                            const char* typeName, bool logMissing);
    static std::vector<std::shared_ptr<void>> LoadAllErased(std::type_index type,
                                                            std::string_view folder);
};

namespace detail {
template <class T>
ResourceSlot MakeResourceSlot(std::shared_ptr<T>& res) {
    ResourceSlot s;
    s.field = &res;
    s.load = [](void* f, const std::string& path) -> bool {
        auto& r = *static_cast<std::shared_ptr<T>*>(f);
        if (path.empty()) {
            r.reset();
            return true;
        }
        r = ResourceStore::Load<T>(path);
        return static_cast<bool>(r);
    };
    s.path = [](const void* f) -> std::string {
        auto& r = *static_cast<const std::shared_ptr<T>*>(f);
        return r ? ResourceStore::PathOf(r.get()) : std::string{};
    };
    s.get = [](const void* f) -> std::shared_ptr<void> {
        return *static_cast<const std::shared_ptr<T>*>(f);
    };
    s.set = [](void* f, const std::shared_ptr<void>& v) -> bool {
        *static_cast<std::shared_ptr<T>*>(f) = std::static_pointer_cast<T>(v);
        return true;
    };
    return s;
}
}  // namespace detail

}  // namespace engine
