#pragma once
// The pictures a child has finished, for the marks of the menus: stored under "finishedItems"
// as compact JSON {"<packKey>":["<itemKey>",...],...}, packs in the order of their first
// finish, items in the order finished. Keys the catalogue no longer has are kept and ignored.

#include <string>
#include <utility>
#include <vector>

class FinishedItems {
public:
    static constexpr const char* key = "finishedItems";
    using Packs = std::vector<std::pair<std::string, std::vector<std::string>>>;

    static bool IsFinished(const std::string& pack, const std::string& item);
    // How many of these items of the pack are finished.
    static int CountFinished(const std::string& pack, const std::vector<std::string>& items);
    // Records a finish and stores it at once; a picture finished before changes nothing.
    static void Add(const std::string& pack, const std::string& item);
    // Forgets one picture (a parent removed it from the game), so one added again starts unmarked.
    static void Remove(const std::string& pack, const std::string& item);
    // Forgets every mark (a fresh start).
    static void Clear();
    static const Packs& All();

    // The stored text's reading; none for damage. For the fuzz target and the tests.
    static bool Parse(std::string_view text, Packs& out);
    static std::string ToText(const Packs& packs);
    // Tests: read from the store again.
    static void ForgetForTesting();
};
