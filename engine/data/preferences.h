#pragma once
// The preferences store: typed values by key, kept in an SQLite database in the data folder.
// Every write is its own transaction in WAL mode with full sync, so a crash, a kill or a
// power cut never loses or half-writes a committed value. Reads come from memory.
// A database that cannot be opened or fails its check is moved aside (its readable rows are
// carried over) and a fresh one is started; nothing readable is silently wiped.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class Preferences {
public:
    static constexpr const char* kFileName = "preferences.sqlite";

    static bool Open(const std::filesystem::path& file);
    static void Close();
    static bool IsOpen();
    static const std::filesystem::path& File();

    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Every write is already durable; kept for callers that ask for it.
    static void Save() {}
};

}  // namespace engine
