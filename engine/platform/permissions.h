#pragma once
// Runtime permissions (named as the mobile systems name them, for example
// "android.permission.WRITE_EXTERNAL_STORAGE"). The desktop grants everything.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Permissions {
public:
    virtual ~Permissions() = default;
    virtual bool IsGranted(std::string_view permission) = 0;
    // Asks for it; done(granted) is called exactly once, before Request returns on the
    // desktop and in the fake. Main thread.
    virtual void Request(std::string_view permission, const std::function<void(bool granted)>& done) = 0;
};

class DesktopPermissions final : public Permissions {
public:
    bool IsGranted(std::string_view) override { return true; }
    void Request(std::string_view, const std::function<void(bool)>& done) override {
        if (done) done(true);
    }
};

// Answers each request from `answers` (by name) or `grantByDefault`; a granted permission
// stays granted. Records every request.
class FakePermissions final : public Permissions {
public:
    bool IsGranted(std::string_view permission) override;
    void Request(std::string_view permission, const std::function<void(bool)>& done) override;

    std::map<std::string, bool, std::less<>> answers;
    bool grantByDefault = true;
    std::vector<std::string> requests;
    std::map<std::string, bool, std::less<>> granted;
};

}  // namespace engine
