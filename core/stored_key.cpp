/*
 * Reads whole numbers from the preferences within a range and puts the text of a damaged value
 * aside. ReadInt hands a bad value to Damaged and returns the fallback; the original key stays
 * untouched. The set of reported keys is shared under one mutex.
 */
#include "core/stored_key.h"

#include <mutex>
#include <set>

#include "engine/core/log.h"

namespace StoredKey {
namespace {
std::mutex g_mutex;
std::set<std::string, std::less<>>& Reported() {
    static std::set<std::string, std::less<>> reported;
    return reported;
}
}  // namespace

std::string DamagedKey(std::string_view key) { return std::string(key) + ".damaged"; }

void Damaged(std::string_view key, std::string_view text, std::string_view why) {
    {
        std::lock_guard lock(g_mutex);
        // A key already in the set fails to emplace, so reading it again neither copies nor logs.
        // The lock is released before the preferences are written.
        if (!Reported().emplace(key).second) return;
    }
    const std::string aside = DamagedKey(key);
    engine::Preferences::SetString(aside, text);
    engine::Log::Error("The stored value '", key, "' was damaged (", why, "); its text is kept under '", aside,
                       "' and the default is used");
}

int ReadInt(std::string_view key, int fallback, int min, int max) {
    std::optional<std::string> text = engine::Preferences::GetAsText(key);
    if (!text) return fallback;
    if (!engine::Preferences::HoldsInt(key)) {
        Damaged(key, *text, "it is not a whole number");
        return fallback;
    }
    const int value = engine::Preferences::GetInt(key, fallback);
    // Both bounds are allowed: with 0 to 5, a stored 5 is returned and a 6 is damage.
    if (value < min || value > max) {
        Damaged(key, *text, "the number is out of range");
        return fallback;
    }
    return value;
}

void ForgetReportsForTesting() {
    std::lock_guard lock(g_mutex);
    Reported().clear();
}

}  // namespace StoredKey
