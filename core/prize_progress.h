#pragma once
// The gift progress across runs, as a parent's choice. By default the items finished towards
// the next prize car are lost when the game closes. With "keepPrizeProgress" on (the parents'
// corner), the count is stored under "countPrize" whenever it changes and read back at start.

class PrizeProgress {
public:
    static constexpr const char* keepKey = "keepPrizeProgress";
    static constexpr const char* countKey = "countPrize";

    // The stored option, 0 or 1 (anything else is damage and reads as off).
    static bool Keep();
    // Stores the option. Turned on, the count of now is stored at once; turned off, the stored
    // count goes.
    static void SetKeep(bool on, int countNow);
    // The count a run starts with: the stored one while the option is on (0 to 4), else 0.
    static int ReadCount();
    // Every change of the count; stored while the option is on.
    static void OnCountChanged(int count);
    // Tests: the option is read from the store again.
    static void ForgetForTesting();
};
