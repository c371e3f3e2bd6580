/*
 * Keeps settings of three kinds (int, float, text) in a map in memory and mirrors them in one
 * SQLite table. Reads are answered from the map. A change goes into the map first, its key is
 * marked dirty, and Flush then writes what is pending in a single transaction, so a failed write
 * loses nothing in memory. Open fills the map and decides how the run goes on: with a writable
 * store, with a fresh store after moving a damaged one aside, or in memory only. A Batch holds the
 * lock and delays Flush until its commit, turning many changes into one transaction.
 */
#include "engine/data/preferences.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <type_traits>
#include <variant>

#include "engine/core/log.h"

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;
using Values = std::map<std::string, Value, std::less<>>;

// The single shared state behind the static functions. The map is what callers see; dirty and
// clearPending describe how the file still differs from it.
struct PrefState {
    // Recursive because a Batch keeps it locked while the same thread calls setters and getters,
    // which lock it again.
    std::recursive_mutex mutex;
    // Null when the store could not be used: setters still change values, but Flush returns false
    // and the keys stay dirty.
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    std::filesystem::path file;
    Values values;
    // Keys whose value in memory is not yet in the file (absent from values: to be deleted).
    std::set<std::string, std::less<>> dirty;
    bool clearPending = false;  // DeleteAll not yet in the file
    // The thread with an open Batch; Flush puts off writing while this is the calling thread.
    std::optional<std::thread::id> batchThread;
    int lastWriteError = SQLITE_OK;  // logged once per kind of failure
    std::set<std::string, std::less<>> wrongKindLogged;  // keys read as another kind, logged once a run
    // Test hook asked before each key is written: a nonzero result is taken as the SQLite error of
    // that write, 0 lets it go ahead.
    std::function<int(std::string_view)> fault;
};
// Built on first use, so it does not depend on the order in which static objects of other source
// files are initialised.
PrefState& P() {
    static PrefState p;
    return p;
}

// Extended result codes keep the general code in the low byte: SQLITE_IOERR_WRITE is 778, and 778
// & 0xff gives 10, SQLITE_IOERR.
int Primary(int rc) { return rc & 0xff; }
bool IsDamage(int rc) { return Primary(rc) == SQLITE_NOTADB || Primary(rc) == SQLITE_CORRUPT; }

// Why the file could not be used, and whether that is damage or something that passes.
struct Failure {
    int rc = SQLITE_OK;
    std::string why;
    bool damaged = false;
};

// Must run before the handle is closed or used again, as the message belongs to its latest call.
// Without a handle the general text for the code is used.
Failure FailureOf(sqlite3* db, int rc, const std::string& what) {
    Failure f;
    f.rc = rc;
    f.damaged = IsDamage(rc);
    f.why = what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return f;
}

// The error text is freed here; callers work from the returned code and ask the handle for the
// message.
int Exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (err) sqlite3_free(err);
    return rc;
}

// Reads every row it can; the result code of the read (SQLITE_DONE when it read them all).
int ReadRows(sqlite3* db, Values& out) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    // Rows read before an error stay in out, which is what lets Open salvage part of a damaged
    // table. The loop leaves rc as SQLITE_DONE or as the error that stopped it.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(st, 0);
        if (!k) continue;
        std::string key(reinterpret_cast<const char*>(k));
        // The kind column is the index of the alternative in Value, as BindAndStep writes it.
        // Reordering the variant would make existing files read as the wrong kinds.
        switch (sqlite3_column_int(st, 1)) {
            case 0: out[key] = sqlite3_column_int(st, 2); break;
            case 1: out[key] = static_cast<float>(sqlite3_column_double(st, 2)); break;
            default: {
                // The text is fetched before its size, since fetching may convert the value and
                // the byte count must be that of the converted text.
                const unsigned char* t = sqlite3_column_text(st, 2);
                int n = sqlite3_column_bytes(st, 2);
                out[key] = t ? std::string(reinterpret_cast<const char*>(t), n) : std::string{};
            }
        }
    }
    sqlite3_finalize(st);
    return rc;
}

const char* KindName(const Value& v) {
    switch (v.index()) {
        case 0: return "an integer";
        case 1: return "a decimal number";
        default: return "a text";
    }
}

std::string ValueText(const Value& v) {
    if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&v)) {
        // Nine significant digits identify a float exactly, so 0.1f shows as 0.100000001.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.9g", *f);
        return buf;
    }
    return std::get<std::string>(v);
}

// A value stored as another kind than it is read as: the default stands in, said once a run.
template <class T>
void WrongKind(PrefState& p, std::string_view key, const Value& stored, const char* wanted, const T& used) {
    // insert reports false in second when the key was already there, so a getter called every
    // frame logs only the first time. Open empties the set.
    if (!p.wrongKindLogged.insert(std::string(key)).second) return;
    std::string instead;
    if constexpr (std::is_same_v<T, std::string>)
        instead = "'" + used + "'";
    else
        instead = ValueText(Value(used));
    Log::Error("Preferences: '", key, "' holds ", KindName(stored), ", not ", wanted, "; ", instead,
               " is used instead");
}

// What tells this game's store from another program's database (or another game's).
std::optional<std::string> ForeignShape(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int tables = 0;
    bool prefs = false;
    // The escape makes the underscore literal; unescaped it matches any one character, and a table
    // named sqliteX1 would be skipped as one of SQLite's own.
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                           -1, &st, nullptr) != SQLITE_OK)
        return std::nullopt;  // a read that fails is found by the read of the rows
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++tables;
        const unsigned char* name = sqlite3_column_text(st, 0);
        prefs |= name && std::string_view(reinterpret_cast<const char*>(name)) == "prefs";
    }
    sqlite3_finalize(st);
    if (tables == 0) return std::nullopt;  // an empty database is a new store
    if (!prefs) return "it holds " + std::to_string(tables) + " tables of another program and no prefs table";
    std::set<std::string> columns;
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('prefs')", -1, &st, nullptr) != SQLITE_OK)
        return std::nullopt;
    while (sqlite3_step(st) == SQLITE_ROW)
        if (const unsigned char* name = sqlite3_column_text(st, 0)) columns.insert(reinterpret_cast<const char*>(name));
    sqlite3_finalize(st);
    for (const char* needed : {"key", "kind", "value"})
        if (!columns.count(needed)) return std::string("its prefs table has no '") + needed + "' column";
    return std::nullopt;  // extra columns or tables: a later version's store, used as it is
}

// Statements are finalized first because sqlite3_close refuses a handle that still has some. The
// pointers are then nulled, so calling this twice does no harm. Values and dirty keys are left
// alone.
void CloseDb(PrefState& p) {
    if (p.upsert) sqlite3_finalize(p.upsert);
    if (p.remove) sqlite3_finalize(p.remove);
    if (p.db) sqlite3_close(p.db);
    p.upsert = p.remove = nullptr;
    p.db = nullptr;
}

// A symbolic link in place of the file is not followed: the store stays in the data folder.
constexpr int kNoFollow = SQLITE_OPEN_NOFOLLOW;

// Opens and checks the database for writing; on success p.db is ready and `rows` filled.
std::optional<Failure> TryOpen(PrefState& p, const std::filesystem::path& file, Values& rows) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kNoFollow,
                             nullptr);
    if (rc != SQLITE_OK) {
        Failure f = FailureOf(db, rc, "open");
        // SQLite usually hands out a handle even when opening fails, for its message, and it still
        // has to be closed.
        if (db) sqlite3_close(db);
        return f;
    }
    // From here on a failure leaves the handle in p.db, so that Open can still read rows through
    // it; the caller has to call CloseDb.
    p.db = db;
    sqlite3_extended_result_codes(db, 1);
    // Waits up to two seconds for another connection's lock before giving up with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* st = nullptr;
    // Opening alone hardly reads the file, so damage tends to show up here. A sound database gives
    // the single row "ok"; otherwise the first row names a problem, and that is enough to decide.
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc != SQLITE_OK) return FailureOf(db, rc, "check");
    rc = sqlite3_step(st);
    std::string check;
    if (rc == SQLITE_ROW && sqlite3_column_text(st, 0))
        check = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (rc != SQLITE_ROW) {
        Failure f = FailureOf(db, rc, "check");
        sqlite3_finalize(st);
        return f;
    }
    sqlite3_finalize(st);
    if (check != "ok") return Failure{SQLITE_CORRUPT, "check failed: " + check, true};
    // Marked as damaged although the file may be intact: this makes Open move it aside whole. The
    // test has to come before the journal mode and CREATE TABLE, which would alter another
    // program's database.
    if (auto foreign = ForeignShape(db)) return Failure{SQLITE_CORRUPT, "not this game's store: " + *foreign, true};
    if ((rc = Exec(db, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return FailureOf(db, rc, "journal");
    // The log is synced at every commit, so a committed change should survive a power cut.
    if ((rc = Exec(db, "PRAGMA synchronous=FULL")) != SQLITE_OK) return FailureOf(db, rc, "sync");
    if ((rc = Exec(db,
                   "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, "
                   "kind INTEGER NOT NULL, value)")) != SQLITE_OK)
        return FailureOf(db, rc, "table");
    // Success here is SQLITE_DONE, meaning every row was read; a partial read counts as a failure.
    if ((rc = ReadRows(db, rows)) != SQLITE_DONE) return FailureOf(db, rc, "read");
    if ((rc = sqlite3_prepare_v2(db,
                                 "INSERT INTO prefs(key, kind, value) VALUES(?, ?, ?) ON CONFLICT(key) "
                                 "DO UPDATE SET kind = excluded.kind, value = excluded.value",
                                 -1, &p.upsert, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?", -1, &p.remove, nullptr)) !=
            SQLITE_OK)
        return FailureOf(db, rc, "prepare");
    return std::nullopt;
}

// Reads what it can without writing anything (a locked store, a read-only folder or disk).
Values ReadOnly(const std::filesystem::path& file) {
    Values rows;
    std::error_code ec;
    // symlink_status looks at the link itself, so a symbolic link gives no values, and neither
    // does a missing file.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec))) return rows;
    // A write-ahead log needs a writable folder even for reading; an immutable open reads the
    // main file alone, which holds everything up to the last clean close.
    std::string path;
    // The path becomes part of a URI, where these three characters have a meaning of their own:
    // a?b#c turns into a%3Fb%23c.
    for (char c : file.string()) {
        if (c == '%' || c == '?' || c == '#') {
            const char* hex = "0123456789ABCDEF";
            path += '%';
            path += hex[(c >> 4) & 0xf];
            path += hex[c & 0xf];
        } else {
            path += c;
        }
    }
    // The plain read-only open comes first because it can also see changes still in the
    // write-ahead log; the immutable one is the fallback.
    for (std::string uri : {"file:" + path, "file:" + path + "?immutable=1"}) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | kNoFollow, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(db, 200);
            Values got;
            // Only a complete read is accepted. A partial one is dropped and the next way of
            // opening is tried.
            if (ReadRows(db, got) == SQLITE_DONE) {
                sqlite3_close(db);
                return got;
            }
        }
        if (db) sqlite3_close(db);
    }
    return rows;
}

// Brings one key's row in line with the map: a key missing from values is deleted, any other is
// inserted or updated. Expects prepared statements and the transaction opened by Flush.
int BindAndStep(PrefState& p, const std::string& key) {
    if (p.fault)
        if (int rc = p.fault(key)) return rc;
    auto it = p.values.find(key);
    sqlite3_stmt* st = it == p.values.end() ? p.remove : p.upsert;
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (it != p.values.end()) {
        const Value& v = it->second;
        // The variant index is the stored kind: 0 for int, 1 for float, 2 for text.
        sqlite3_bind_int(st, 2, static_cast<int>(v.index()));
        if (auto* i = std::get_if<int>(&v))
            sqlite3_bind_int(st, 3, *i);
        else if (auto* f = std::get_if<float>(&v))
            sqlite3_bind_double(st, 3, *f);
        else {
            auto& s = std::get<std::string>(v);
            sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
    }
    int rc = sqlite3_step(st);
    // Reset at once so that the statement is no longer active when Flush commits or rolls back.
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Writes every change not yet in the file in one transaction; on failure they stay pending.
bool Flush(PrefState& p) {
    // True here means that nothing has failed, not that anything was written; Batch::Commit does
    // the writing.
    if (p.batchThread && *p.batchThread == std::this_thread::get_id()) return true;
    if (!p.db) return false;
    if (p.dirty.empty() && !p.clearPending) return true;
    // What was being done when it failed, for the log line.
    std::string failed = "starting a write (BEGIN) on";
    // IMMEDIATE takes the write lock at the start, so a competing writer shows up here and not
    // halfway through the keys.
    int rc = Exec(p.db, "BEGIN IMMEDIATE");
    // Clearing comes before the single keys. After DeleteAll and then SetInt("a", 1) in one batch,
    // the table is emptied and "a" inserted; the other order would lose "a".
    if (rc == SQLITE_OK && p.clearPending) {
        failed = "deleting every value from";
        rc = Exec(p.db, "DELETE FROM prefs");
    }
    for (auto it = p.dirty.begin(); rc == SQLITE_OK && it != p.dirty.end(); ++it) {
        failed = "writing '" + *it + "' to";
        rc = BindAndStep(p, *it);
    }
    if (rc == SQLITE_OK) {
        failed = "committing the write (COMMIT) to";
        rc = Exec(p.db, "COMMIT");
    }
    if (rc != SQLITE_OK) {
        // A code from the test hook never reached SQLite, so the handle's message would not match
        // it. The message is copied before ROLLBACK, which replaces it.
        std::string msg = p.fault ? sqlite3_errstr(rc) : sqlite3_errmsg(p.db);
        // Autocommit is off only while a transaction is open. After some errors, such as a full
        // disk, SQLite may already have rolled back by itself.
        if (!sqlite3_get_autocommit(p.db)) Exec(p.db, "ROLLBACK");
        // Logged only when the kind of failure changes, so a full disk does not add a line for
        // every setting changed.
        if (Primary(rc) != p.lastWriteError)
            Log::Error("Preferences: ", failed, " ", p.file.string(), " failed: ", msg,
                       Primary(rc) == SQLITE_FULL ? " (the disk is full; free some space)" : "",
                       "; the change is kept in memory and written with the next one");
        p.lastWriteError = Primary(rc);
        return false;
    }
    if (p.lastWriteError != SQLITE_OK)
        Log::Info("Preferences: the changes kept in memory are now written to ", p.file.string());
    p.lastWriteError = SQLITE_OK;
    // Forgotten only after COMMIT succeeded; every earlier exit keeps the keys for the next
    // attempt.
    p.dirty.clear();
    p.clearPending = false;
    return true;
}

std::string Stamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    // UTC, so the name does not depend on the machine's time zone.
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Common path of the three setters. The map is changed before the write and Flush's result is not
// passed on: readers see the new value even if the file could not take it, and HasUnsavedChanges
// tells the difference.
void Set(std::string_view key, Value v) {
    PrefState& p = P();
    std::lock_guard lock(p.mutex);
    std::string k(key);
    p.values[k] = std::move(v);
    p.dirty.insert(k);
    Flush(p);
}

// What a person can do about a store that cannot be written.
const char* Advice(int rc) {
    switch (Primary(rc)) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return "another copy of the game may be running; close it and start the game again";
        case SQLITE_FULL: return "the disk is full; free some space and start the game again";
        case SQLITE_IOERR: return "the disk may be full or failing; free some space and start the game again";
        case SQLITE_READONLY: return "the file or its folder is read-only; make it writable and start the game again";
        default: return "check that the file and its folder can be read and written, then start the game again";
    }
}

// Moves the damaged file (and its journal files) aside; false when it could not be moved.
bool MoveAside(const std::filesystem::path& file, std::filesystem::path& aside, std::string& err) {
    std::error_code ec;
    aside = file;
    aside += ".damaged-" + Stamp();
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        err = ec.message();
        return false;
    }
    // SQLite finds these files by adding the suffix to the database's name, so they take the new
    // name too. Left behind, they would sit beside the fresh database under the names it uses for
    // its own.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path side = file;
        side += suffix;
        std::filesystem::path sideAside = aside;
        sideAside += suffix;
        if (std::filesystem::exists(std::filesystem::symlink_status(side, ec)))
            std::filesystem::rename(side, sideAside, ec);
    }
    return true;
}

}  // namespace

// Drops whatever an earlier store held in memory, pending changes included. False means the
// database is closed and the run works from memory; getters and setters still function.
bool Preferences::Open(const std::filesystem::path& file) {
    PrefState& p = P();
    std::lock_guard lock(p.mutex);
    CloseDb(p);
    p.values.clear();
    p.dirty.clear();
    p.clearPending = false;
    p.file = file;
    p.lastWriteError = SQLITE_OK;
    p.wrongKindLogged.clear();
    Values rows;
    std::optional<Failure> fail = TryOpen(p, file, rows);
    if (!fail) {
        p.values = std::move(rows);
        return true;
    }

    if (!fail->damaged) {
        // Nothing wrong with the file itself: read what can be read, write nothing over it.
        CloseDb(p);
        p.values = ReadOnly(file);
        Log::Error("Preferences database ", file.string(), " cannot be written (", fail->why, "): ",
                   Advice(fail->rc), ". This run uses ", p.values.size(),
                   " stored values and keeps its changes in memory only");
        return false;
    }

    // Keep what can still be read, move the damaged file aside, start afresh.
    Values salvage;
    // The result is ignored because any readable rows are welcome. When the open itself failed
    // there is no handle and salvage stays empty.
    if (p.db) ReadRows(p.db, salvage);
    // The handle has to be gone before the file is renamed and a new database takes its path.
    CloseDb(p);
    std::filesystem::path aside;
    std::string err;
    if (!MoveAside(file, aside, err)) {
        Log::Error("Preferences database ", file.string(), " is damaged (", fail->why,
                   ") and cannot be moved aside (", err, "); it is left as it is and this run keeps ",
                   salvage.size(), " readable values in memory only");
        p.values = std::move(salvage);
        return false;
    }
    Log::Error("Preferences database ", file.string(), " is damaged (", fail->why, "); moved to ",
               aside.string(), " and started afresh with ", salvage.size(), " readable values");
    Values fresh;
    if (auto again = TryOpen(p, file, fresh)) {
        CloseDb(p);
        Log::Error("Preferences database ", file.string(), " cannot be created (", again->why, "): ",
                   Advice(again->rc), ". Settings are kept in memory for this run");
        p.values = std::move(salvage);
        return false;
    }
    p.values = std::move(salvage);
    // The new table is empty, so each salvaged key is marked dirty and the Flush below writes them
    // all in one transaction. If that fails they stay pending and go out with the next change.
    for (auto& kv : p.values) p.dirty.insert(kv.first);
    Flush(p);
    return true;
}

// Does not flush: changes that could not be written before are dropped with the map.
void Preferences::Close() {
    PrefState& p = P();
    std::lock_guard lock(p.mutex);
    CloseDb(p);
    p.values.clear();
    p.dirty.clear();
    p.clearPending = false;
    p.batchThread.reset();
    p.file.clear();
}

// Also false in a run that keeps its settings in memory only, where values can still be read and
// set.
bool Preferences::IsOpen() {
    std::lock_guard lock(P().mutex);
    return P().db != nullptr;
}

// Set by Open even when it fails, and empty after Close. The reference is to the live path, so it
// changes with the next Open or Close.
const std::filesystem::path& Preferences::File() { return P().file; }

// Kinds are not converted: a key stored as the float 3.0 gives the default here, with one log
// line.
int Preferences::GetInt(std::string_view key, int defaultValue) {
    std::lock_guard lock(P().mutex);
    auto it = P().values.find(key);
    if (it == P().values.end()) return defaultValue;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    WrongKind(P(), key, it->second, "an integer", defaultValue);
    return defaultValue;
}
void Preferences::SetInt(std::string_view key, int value) { Set(key, value); }

float Preferences::GetFloat(std::string_view key, float defaultValue) {
    std::lock_guard lock(P().mutex);
    auto it = P().values.find(key);
    if (it == P().values.end()) return defaultValue;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    WrongKind(P(), key, it->second, "a decimal number", defaultValue);
    return defaultValue;
}
void Preferences::SetFloat(std::string_view key, float value) { Set(key, value); }

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
    std::lock_guard lock(P().mutex);
    auto it = P().values.find(key);
    if (it == P().values.end()) return std::string(defaultValue);
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    WrongKind(P(), key, it->second, "a text", std::string(defaultValue));
    return std::string(defaultValue);
}


void Preferences::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

// Takes a value of any kind without logging a mismatch; nothing is returned only when the key is
// missing.
std::optional<std::string> Preferences::GetAsText(std::string_view key) {
    std::lock_guard lock(P().mutex);
    auto it = P().values.find(key);
    if (it == P().values.end()) return std::nullopt;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    if (auto* i = std::get_if<int>(&it->second)) return std::to_string(*i);
    char buf[32];
    // Six significant digits, shorter than in the log: 0.1f gives 0.1 and 1234567.0f gives
    // 1.23457e+06.
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(std::get<float>(it->second)));
    return std::string(buf);
}

// Checks the kind without the log line a mismatched GetInt would cause; a missing key gives false.
bool Preferences::HoldsInt(std::string_view key) {
    std::lock_guard lock(P().mutex);
    auto it = P().values.find(key);
    return it != P().values.end() && std::holds_alternative<int>(it->second);
}

bool Preferences::HoldsText(std::string_view key) {
    std::lock_guard lock(P().mutex);
    auto it = P().values.find(key);
    return it != P().values.end() && std::holds_alternative<std::string>(it->second);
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
    // Dirty but no longer in values is how BindAndStep recognises a deletion. If the row never
    // reached the file, the DELETE simply matches nothing.
    p.dirty.insert(std::string(key));
    Flush(p);
}

void Preferences::DeleteAll() {
    PrefState& p = P();
    std::lock_guard lock(p.mutex);
    p.values.clear();
    // Keys waiting to be written need no statement of their own now, as the pending clear covers
    // the whole table. Keys set later become dirty again and are written after it.
    p.dirty.clear();
    p.clearPending = true;
    Flush(p);
}

bool Preferences::HasUnsavedChanges() {
    std::lock_guard lock(P().mutex);
    return !P().dirty.empty() || P().clearPending;
}

// Must be ended on the thread that created it, since that thread owns the mutex. Its own setters
// pass the recursive lock and Flush leaves their changes pending.
Preferences::Batch::Batch() {
    PrefState& p = P();
    p.mutex.lock();  // held for the batch's life: other threads' writes wait for its end
    p.batchThread = std::this_thread::get_id();
}

// Commits when the caller did not, but the result is lost; call Commit to learn whether the write
// succeeded.
Preferences::Batch::~Batch() {
    if (!_done) Commit();
}

bool Preferences::Batch::Commit() {
    PrefState& p = P();
    // A repeated call neither writes nor unlocks again; it only reports whether anything is still
    // pending.
    if (_done) return !HasUnsavedChanges();
    _done = true;
    // Cleared before Flush, which would otherwise still see an open batch and return true without
    // writing.
    p.batchThread.reset();
    bool ok = Flush(p);
    // Releases the lock taken in the constructor; _done makes sure this happens once.
    p.mutex.unlock();
    return ok;
}

// An empty function removes the hook. It is consulted for single keys only, so BEGIN, the clearing
// DELETE and COMMIT still go to SQLite.
void Preferences::SetWriteFaultForTesting(std::function<int(std::string_view key)> fault) {
    std::lock_guard lock(P().mutex);
    P().fault = std::move(fault);
}

}  // namespace engine
