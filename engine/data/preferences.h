#pragma once
// The preferences store: typed values by key, kept in an SQLite database in the data folder.
// Every write is its own transaction in WAL mode with full sync, so a crash, a kill or a
// power cut never loses or half-writes a committed value. Reads come from memory.
//
// Only a damaged file is moved aside (its readable rows are carried over) and a fresh one
// started: one SQLite calls damaged (not a database, or corrupt), or a database of another
// shape (tables but no prefs table, or a prefs table without its key, kind or value column;
// an empty database is a new store, extra tables or columns are a later version's and kept). A passing condition at opening (the file
// locked by another copy of the game, a full disk, a file or folder the user may not write)
// leaves the file alone: the run goes on with the values that could be read, in memory only,
// and the next start opens the file as usual. A write that fails while the store is open is
// kept in memory and tried again with the next write.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Preferences {
public:
    static constexpr const char* kFileName = "preferences.sqlite";

    // False when the run cannot write the file (the values read are in memory all the same).
    static bool Open(const std::filesystem::path& file);
    static void Close();
    // True while writes reach the file.
    static bool IsOpen();
    static const std::filesystem::path& File();

    // A key stored as another kind than it is read as gives the default, with one error line
    // a key and a run.
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    // The stored value as text, whatever its kind (an integer or float in decimal); none when
    // the key is missing. For readers that must tell a value of the wrong kind from no value.
    static std::optional<std::string> GetAsText(std::string_view key);
    // True when the key holds an integer, or a text.
    static bool HoldsInt(std::string_view key);
    static bool HoldsText(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Every write is already durable; kept for callers that ask for it.
    static void Save() {}
    // True when some change of this run is in memory only (it is retried with the next write).
    static bool HasUnsavedChanges();

    // Writes made on this thread while a Batch is alive reach the file together, in one
    // transaction, when it is committed (or destroyed): after any failure or kill either all
    // of them are stored or none. Reads see the new values at once. Batches do not nest.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // True when every write of the batch is stored; otherwise they are kept in memory
        // and retried, together, with the next write.
        bool Commit();

    private:
        bool _done = false;
    };

    // Tests: called before each row is written; a non-zero SQLite result code fails the
    // write as if SQLite had returned it. Empty to remove.
    static void SetWriteFaultForTesting(std::function<int(std::string_view key)> fault);
};

}  // namespace engine
