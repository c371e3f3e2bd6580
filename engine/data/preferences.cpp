#include "engine/data/preferences.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <map>
#include <mutex>
#include <variant>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;

struct PrefState {
    std::mutex mutex;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    std::filesystem::path file;
    std::map<std::string, Value, std::less<>> values;
    bool warnedWrite = false;
};
PrefState& P() {
    static PrefState p;
    return p;
}

bool Exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (err) sqlite3_free(err);
    return rc == SQLITE_OK;
}

// Reads every row it can; returns false when the table could not be read at all.
bool ReadRows(sqlite3* db, std::map<std::string, Value, std::less<>>& out) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &st, nullptr) !=
        SQLITE_OK)
        return false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(st, 0);
        if (!k) continue;
        std::string key(reinterpret_cast<const char*>(k));
        switch (sqlite3_column_int(st, 1)) {
            case 0: out[key] = sqlite3_column_int(st, 2); break;
            case 1: out[key] = static_cast<float>(sqlite3_column_double(st, 2)); break;
            default: {
                const unsigned char* t = sqlite3_column_text(st, 2);
                int n = sqlite3_column_bytes(st, 2);
                out[key] = t ? std::string(reinterpret_cast<const char*>(t), n) : std::string{};
            }
        }
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

void CloseDb(PrefState& p) {
    if (p.upsert) sqlite3_finalize(p.upsert);
    if (p.remove) sqlite3_finalize(p.remove);
    if (p.db) sqlite3_close(p.db);
    p.upsert = p.remove = nullptr;
    p.db = nullptr;
}

// Opens and checks the database; on success p.db is ready and p.values filled.
bool TryOpen(PrefState& p, const std::filesystem::path& file, std::string& why) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        why = db ? sqlite3_errmsg(db) : "cannot open";
        if (db) sqlite3_close(db);
        return false;
    }
    p.db = db;
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* st = nullptr;
    std::string check;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK) {
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            check = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    } else {
        check = sqlite3_errmsg(db);
    }
    if (check != "ok") {
        why = "check failed: " + check;
        return false;
    }
    if (!Exec(db, "PRAGMA journal_mode=WAL") || !Exec(db, "PRAGMA synchronous=FULL") ||
        !Exec(db,
              "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, "
              "kind INTEGER NOT NULL, value)")) {
        why = sqlite3_errmsg(db);
        return false;
    }
    std::map<std::string, Value, std::less<>> rows;
    if (!ReadRows(db, rows)) {
        why = std::string("table unreadable: ") + sqlite3_errmsg(db);
        return false;
    }
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO prefs(key, kind, value) VALUES(?, ?, ?) ON CONFLICT(key) "
                           "DO UPDATE SET kind = excluded.kind, value = excluded.value",
                           -1, &p.upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?", -1, &p.remove, nullptr) !=
            SQLITE_OK) {
        why = sqlite3_errmsg(db);
        return false;
    }
    p.values = std::move(rows);
    return true;
}

bool WriteRow(PrefState& p, const std::string& key, const Value& v) {
    if (!p.db) return false;
    sqlite3_stmt* st = p.upsert;
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, static_cast<int>(v.index()));
    if (auto* i = std::get_if<int>(&v))
        sqlite3_bind_int(st, 3, *i);
    else if (auto* f = std::get_if<float>(&v))
        sqlite3_bind_double(st, 3, *f);
    else {
        auto& s = std::get<std::string>(v);
        sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        if (!p.warnedWrite)
            Log::Error("Preferences: writing '", key, "' failed: ", sqlite3_errmsg(p.db),
                       " (kept in memory for this run)");
        p.warnedWrite = true;
        return false;
    }
    return true;
}

std::string Stamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

void Set(std::string_view key, Value v) {
    PrefState& p = P();
    std::lock_guard lock(p.mutex);
    std::string k(key);
    p.values[k] = v;
    WriteRow(p, k, v);
}

}  // namespace

bool Preferences::Open(const std::filesystem::path& file) {
    PrefState& p = P();
    std::lock_guard lock(p.mutex);
    CloseDb(p);
    p.values.clear();
    p.file = file;
    p.warnedWrite = false;
    std::string why;
    if (TryOpen(p, file, why)) return true;

    // Keep what can still be read, move the damaged file aside, start afresh.
    std::map<std::string, Value, std::less<>> salvage;
    if (p.db) ReadRows(p.db, salvage);
    CloseDb(p);
    std::error_code ec;
    std::filesystem::path aside = file;
    aside += ".damaged-" + Stamp();
    if (std::filesystem::exists(file, ec)) {
        std::filesystem::rename(file, aside, ec);
        for (const char* suffix : {"-wal", "-shm"}) {
            std::filesystem::path side = file;
            side += suffix;
            std::filesystem::path sideAside = aside;
            sideAside += suffix;
            if (std::filesystem::exists(side, ec)) std::filesystem::rename(side, sideAside, ec);
        }
        Log::Error("Preferences database ", file.string(), " is damaged (", why, "); moved to ",
                   aside.string(), " and started afresh with ", salvage.size(),
                   " readable values");
    } else {
        Log::Error("Preferences database ", file.string(), " cannot be opened (", why, ")");
    }
    std::string why2;
    if (!TryOpen(p, file, why2)) {
        CloseDb(p);
        Log::Error("Preferences database ", file.string(), " cannot be created (", why2,
                   "); settings are kept in memory for this run");
        p.values = std::move(salvage);
        return false;
    }
    for (auto& [k, v] : salvage) {
        p.values[k] = v;
        WriteRow(p, k, v);
    }
    return true;
}

void Preferences::Close() {
    PrefState& p = P();
    std::lock_guard lock(p.mutex);
    CloseDb(p);
    p.values.clear();
    p.file.clear();
}

bool Preferences::IsOpen() {
    std::lock_guard lock(P().mutex);
    return P().db != nullptr;
}

const std::filesystem::path& Preferences::File() { return P().file; }

int Preferences::GetInt(std::string_view key, int defaultValue) {
    std::lock_guard lock(P().mutex);
    auto it = P().values.find(key);
    if (it == P().values.end()) return defaultValue;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return defaultValue;
}
void Preferences::SetInt(std::string_view key, int value) { Set(key, value); }

float Preferences::GetFloat(std::string_view key, float defaultValue) {
    std::lock_guard lock(P().mutex);
    auto it = P().values.find(key);
    if (it == P().values.end()) return defaultValue;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    return defaultValue;
}
void Preferences::SetFloat(std::string_view key, float value) { Set(key, value); }

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
    std::lock_guard lock(P().mutex);
    auto it = P().values.find(key);
    if (it == P().values.end()) return std::string(defaultValue);
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return std::string(defaultValue);
}
void Preferences::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

bool Preferences::HasKey(std::string_view key) {
    std::lock_guard lock(P().mutex);
    return P().values.count(key) > 0;
}

void Preferences::DeleteKey(std::string_view key) {
    PrefState& p = P();
    std::lock_guard lock(p.mutex);
    auto it = p.values.find(key);
    if (it == p.values.end()) return;
    p.values.erase(it);
    if (!p.db) return;
    std::string k(key);
    sqlite3_reset(p.remove);
    sqlite3_bind_text(p.remove, 1, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(p.remove) != SQLITE_DONE)
        Log::Error("Preferences: deleting '", k, "' failed: ", sqlite3_errmsg(p.db));
    sqlite3_reset(p.remove);
}

void Preferences::DeleteAll() {
    PrefState& p = P();
    std::lock_guard lock(p.mutex);
    p.values.clear();
    if (p.db && !Exec(p.db, "DELETE FROM prefs"))
        Log::Error("Preferences: clearing failed: ", sqlite3_errmsg(p.db));
}

}  // namespace engine
