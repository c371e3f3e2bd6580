#pragma once
// What the child did, day by day, for the parents' page: stored under "playLog" as compact JSON
// [{"date":"2027-01-04","seconds":1260,"finished":3,"packs":{"ships":2}},...], oldest first, at
// most 60 days. Local data only: it is never sent anywhere. The day is the local date of the
// engine's clock.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class PlayLog {
public:
    static constexpr const char* key = "playLog";
    static constexpr size_t kMaxDays = 60;
    // Play time is stored every this many seconds of it (and when the game closes).
    static constexpr double kStoreEvery = 15;

    struct Day {
        std::string date;  // "YYYY-MM-DD"
        int seconds = 0;
        int finished = 0;
        std::vector<std::pair<std::string, int>> packs;  // finishes per pack, in order of the first
    };

    // The local date of the engine's clock now, "YYYY-MM-DD".
    static std::string Today();
    // The date `days` before `date` (both "YYYY-MM-DD").
    static std::string DaysBefore(const std::string& date, int days);

    static void RecordFinish(const std::string& pack);
    // Play time; stored once kStoreEvery seconds have gathered since the last store.
    static void AddSeconds(double seconds);
    // Stores what has gathered (the game closes).
    static void Flush();
    static const std::vector<Day>& Days();
    // The entry of a date, or none.
    static const Day* Find(const std::string& date);

    static bool Parse(std::string_view text, std::vector<Day>& out);
    static std::string ToText(const std::vector<Day>& days);
    static bool ValidDate(std::string_view date);
    static void ForgetForTesting();
};
