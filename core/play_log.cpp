/*
 * Keeps a list of days with play seconds and finished counts, read from the preferences on first
 * use and written back whole as JSON after a change. RecordFinish and Flush both take the current
 * entry from TodayEntry, change it and call Store. AddSeconds only gathers time in memory until
 * enough is there for Flush. Parse accepts only strictly rising dates, an order that TodayEntry
 * keeps when it appends.
 */
#include "core/play_log.h"

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/stored_key.h"
#include "engine/core/time.h"
#include "engine/data/preferences.h"

namespace {
// Empty until the first read, which is different from a list that was read and holds no days.
std::optional<std::vector<PlayLog::Day>> g_days;
double g_pending = 0;  // play seconds not yet counted into a day

constexpr int kMaxCount = 1000000;  // more finishes than a day can hold is damage

std::vector<PlayLog::Day>& Loaded() {
    if (!g_days)
        g_days = StoredKey::ReadText(PlayLog::key, std::vector<PlayLog::Day>{}, [](std::string_view text) {
            std::vector<PlayLog::Day> d;
            return PlayLog::Parse(text, d) ? std::optional<std::vector<PlayLog::Day>>(std::move(d)) : std::nullopt;
        });
    return *g_days;
}

// The reference points into the list, so it must not be kept across a later call that may add or
// drop days.
PlayLog::Day& TodayEntry() {
    auto& days = Loaded();
    // Zero-padded dates sort as text in calendar order, "2027-01-09" before "2027-01-10", so plain
    // string comparison is enough here and in Parse.
    const std::string today = PlayLog::Today();
    if (!days.empty() && days.back().date == today) return days.back();
    // A clock moved back keeps counting on the newest day rather than writing days out of order.
    if (!days.empty() && days.back().date > today) return days.back();
    PlayLog::Day fresh;
    fresh.date = today;
    days.push_back(std::move(fresh));
    while (days.size() > PlayLog::kMaxDays) days.erase(days.begin());
    return days.back();
}

// Dereferences g_days, so the list must be loaded first; callers ensure it by going through
// TodayEntry.
void Store() { engine::Preferences::SetString(PlayLog::key, PlayLog::ToText(*g_days)); }

std::string FormatDate(std::chrono::year_month_day ymd) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
    return buf;
}

std::optional<std::chrono::year_month_day> ParseDate(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
    int v[3] = {0, 0, 0};
    const size_t from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k)
        for (size_t i = from[k]; i < from[k] + len[k]; ++i) {
            if (s[i] < '0' || s[i] > '9') return std::nullopt;
            v[k] = v[k] * 10 + (s[i] - '0');
        }
    // The digits may still name no real day: "2027-02-30" gets this far and is refused by ok().
    std::chrono::year_month_day ymd{std::chrono::year{v[0]}, std::chrono::month{unsigned(v[1])}, std::chrono::day{unsigned(v[2])}};
    if (!ymd.ok() || v[0] < 2000) return std::nullopt;
    return ymd;
}

// Takes whole numbers from 0 to max; 3.0 is refused as a float. The range is checked before
// narrowing to int, and out is untouched on failure.
bool Count(const nlohmann::json& j, int max, int& out) {
    if (!j.is_number_integer()) return false;
    const auto v = j.get<long long>();
    if (v < 0 || v > max) return false;
    out = static_cast<int>(v);
    return true;
}
}  // namespace

bool PlayLog::ValidDate(std::string_view date) { return ParseDate(date).has_value(); }

std::string PlayLog::Today() {
    const std::time_t t = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(engine::Time::UtcNow()));
    // Local time, so a new day begins at the device's midnight, not at UTC's.
    std::tm local{};
    localtime_r(&t, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
    return buf;
}

std::string PlayLog::DaysBefore(const std::string& date, int days) {
    auto ymd = ParseDate(date);
    if (!ymd) return date;
    // Counting in sys_days carries over months and years: one day before "2027-03-01" is
    // "2027-02-28".
    return FormatDate(std::chrono::year_month_day{std::chrono::sys_days{*ymd} - std::chrono::days{days}});
}

// One bad entry refuses the whole text. By then out may already hold earlier days, so use it only
// when the result is true.
bool PlayLog::Parse(std::string_view text, std::vector<Day>& out) {
    // With exceptions switched off, malformed text gives a discarded value, tested on the next
    // line.
    auto doc = nlohmann::ordered_json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) return false;
    out.clear();
    for (const auto& e : doc) {
        if (!e.is_object()) return false;
        Day d;
        auto date = e.find("date");
        if (date == e.end() || !date->is_string() || !ValidDate(date->get<std::string>())) return false;
        d.date = date->get<std::string>();
        // Days are written oldest first, one entry each.
        if (!out.empty() && out.back().date >= d.date) return false;
        auto sec = e.find("seconds");
        auto fin = e.find("finished");
        if (sec == e.end() || !Count(*sec, 86400, d.seconds)) return false;
        if (fin == e.end() || !Count(*fin, kMaxCount, d.finished)) return false;
        // Unlike the date and both counts, packs may be absent; when present it must be an object.
        auto packs = e.find("packs");
        if (packs != e.end()) {
            if (!packs->is_object()) return false;
            for (const auto& [pack, n] : packs->items()) {
                int c = 0;
                if (!Count(n, kMaxCount, c)) return false;
                d.packs.emplace_back(pack, c);
            }
        }
        out.push_back(std::move(d));
    }
    while (out.size() > kMaxDays) out.erase(out.begin());
    return true;
}

std::string PlayLog::ToText(const std::vector<Day>& days) {
    nlohmann::ordered_json doc = nlohmann::ordered_json::array();
    for (const Day& d : days) {
        nlohmann::ordered_json e;
        e["date"] = d.date;
        e["seconds"] = d.seconds;
        e["finished"] = d.finished;
        // Made an object explicitly, so a day without packs is written as {} and not null, which
        // Parse would refuse.
        nlohmann::ordered_json packs = nlohmann::ordered_json::object();
        for (const auto& [p, n] : d.packs) packs[p] = n;
        e["packs"] = packs;
        doc.push_back(std::move(e));
    }
    return doc.dump();
}

// Stored at once, unlike play time. A pack's first finish of the day appends it, which keeps the
// packs in order of first finish.
void PlayLog::RecordFinish(const std::string& pack) {
    Day& d = TodayEntry();
    d.finished = std::min(d.finished + 1, kMaxCount);
    bool found = false;
    for (auto& [p, n] : d.packs)
        if (p == pack) {
            n = std::min(n + 1, kMaxCount);
            found = true;
        }
    if (!found) d.packs.emplace_back(pack, 1);
    Store();
}

void PlayLog::AddSeconds(double seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative values.
    if (!(seconds > 0)) return;
    g_pending += seconds;
    if (g_pending >= kStoreEvery) Flush();
}

void PlayLog::Flush() {
    const int whole = static_cast<int>(g_pending);
    if (whole <= 0) return;
    // Only whole seconds move into the day: from 15.4 gathered, 15 are counted and 0.4 waits for
    // the next flush.
    g_pending -= whole;
    Day& d = TodayEntry();
    d.seconds = std::min(d.seconds + whole, 86400);
    Store();
}

const std::vector<PlayLog::Day>& PlayLog::Days() { return Loaded(); }

// The pointer goes into the loaded list and holds only until days are added, dropped or forgotten.
const PlayLog::Day* PlayLog::Find(const std::string& date) {
    for (const Day& d : Loaded())
        if (d.date == date) return &d;
    return nullptr;
}

// Clears memory only; the stored text stays, and the next use reads it again.
void PlayLog::ForgetForTesting() {
    g_days.reset();
    g_pending = 0;
}
