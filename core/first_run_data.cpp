/*
 * Settles the time of the first run once per process and converts it to and from its stored text.
 * RunData answers from _time, then from the preferences, then from the clock, storing what the
 * clock gave. The text holds whole minutes, so later runs may read a time up to a minute earlier
 * than the one this run returned.
 */
#include "core/first_run_data.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/data/preferences.h"

namespace {
constexpr int kMinYear = 1678;
constexpr int kMaxYear = 2261;
bool Digits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return !s.empty();
}
// Expects digits only and does not check for overflow; the fields passed in have at most four.
int Num(std::string_view s) {
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}
}  // namespace

std::string FirstRunData::Format(engine::UtcTime t) {
    using namespace std::chrono;
    auto day = floor<days>(t);
    // Rounding down, not towards zero, keeps the time of day below non-negative for dates before
    // 1970 too.
    year_month_day ymd{day};
    hh_mm_ss hms{floor<minutes>(t - day)};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u-%02u-%04d %02d:%02d", unsigned(ymd.day()), unsigned(ymd.month()),
                  int(ymd.year()), int(hms.hours().count()), int(hms.minutes().count()));
    return buf;
}

std::optional<engine::UtcTime> FirstRunData::Parse(std::string_view s) {
    // Exactly "dd-MM-yyyy HH:mm": two-digit fields, a four-digit year, nothing else.
    if (s.size() != 16 || s[2] != '-' || s[5] != '-' || s[10] != ' ' || s[13] != ':') return std::nullopt;
    std::string_view dd = s.substr(0, 2), mm = s.substr(3, 2), yyyy = s.substr(6, 4), hh = s.substr(11, 2),
                     mi = s.substr(14, 2);
    if (!Digits(dd) || !Digits(mm) || !Digits(yyyy) || !Digits(hh) || !Digits(mi)) return std::nullopt;
    using namespace std::chrono;
    year_month_day ymd{year{Num(yyyy)}, month{static_cast<unsigned>(Num(mm))}, day{static_cast<unsigned>(Num(dd))}};
    // Digits alone do not make a date: "31-02-2024 10:00" passes the checks above and is refused
    // by ok().
    if (!ymd.ok() || Num(hh) > 23 || Num(mi) > 59) return std::nullopt;
    // The clock counts nanoseconds in 64 bits: only years wholly inside its range (1677-09 to
    // 2262-04) can be held; past them the time would wrap round ("01-01-2263" reading as 1678).
    if (Num(yyyy) < kMinYear || Num(yyyy) > kMaxYear) return std::nullopt;
    return sys_days{ymd} + hours{Num(hh)} + minutes{Num(mi)};
}

engine::UtcTime FirstRunData::RunData() {
    // The default value, the clock's epoch, stands for a time not settled yet.
    if (_time != engine::UtcTime{}) return _time;
    std::optional<std::string> stored = engine::Preferences::GetAsText(firstRunData);
    if (stored) {
        // A stored value that is not text is refused even if its text form would parse; that form
        // still appears in the error below.
        if (auto t = engine::Preferences::HoldsText(firstRunData) ? Parse(*stored) : std::nullopt) {
            _time = *t;
            return _time;
        }
    } else {
        // Set only when nothing was stored. A damaged entry is replaced as well, but does not make
        // this a first session.
        _firstSession = true;
    }
    _time = engine::Time::UtcNow();
    if (stored)
        engine::Log::Error("The stored first-run time '", firstRunData, "' holds '", *stored,
                           "', which is not a time \"dd-MM-yyyy HH:mm\"; the first run counts from now, ",
                           Format(_time));
    engine::Preferences::SetString(firstRunData, Format(_time));
    return _time;
}

// Before RunData the missing key tells; afterwards the key exists, and the flag keeps the answer
// true for the rest of the run.
bool FirstRunData::IsFirstSession() { return _firstSession || !engine::Preferences::HasKey(firstRunData); }
