#pragma once
// Sorting layers: named layers drawn in the order the project settings list them
// ("ProjectSettings" in the resource store: {"$type": "ProjectSettings", "sortingLayers":
// ["Default", ...]}). An unknown name draws as "Default" and is reported once.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SortingLayers {
public:
    static void Set(std::vector<std::string> names);
    // Reads the project settings from the resource store (keeps the current list when absent).
    static void LoadFromStore();
    static int IndexOf(std::string_view name);
    static const std::vector<std::string>& Names();
};

}  // namespace engine
