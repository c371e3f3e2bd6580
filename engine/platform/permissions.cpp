/*
 * Grants live in one map that IsGranted reads and Request updates, so a permission recorded as
 * granted stays granted, while a refused one takes its answer afresh each time.
 */
#include "engine/platform/permissions.h"

namespace engine {

bool FakePermissions::IsGranted(std::string_view permission) {
    auto it = granted.find(permission);
    return it != granted.end() && it->second;
}

void FakePermissions::Request(std::string_view permission, const std::function<void(bool)>& done) {
    requests.emplace_back(permission);
    auto answer = answers.find(permission);
    bool yes = IsGranted(permission) || (answer != answers.end() ? answer->second : grantByDefault);
    granted[std::string(permission)] = yes;
    if (done) done(yes);
}

}  // namespace engine
