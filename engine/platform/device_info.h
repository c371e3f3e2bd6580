#pragma once
// Facts about the device and the program, for the support mail, analytics and the
// language and store choices.

#include <string>
#include <string_view>

namespace engine {

class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;
    // Two-letter language ("ru"), from the setting or the environment.
    virtual std::string SystemLanguage() = 0;
    // The language the game counts as the system's from now on (a parent's choice, --lang);
    // empty: the environment's again.
    virtual void SetLanguage(std::string_view language) = 0;
    // Two-letter region ("GB"), from the setting or the locale; "" when unknown.
    virtual std::string RegionCode() = 0;
    // Dots per inch of the screen, as the window backend reports it (96 until then).
    virtual float ScreenDpi() = 0;
    virtual void SetScreenDpi(float dpi) = 0;
    virtual std::string DeviceModel() = 0;
    virtual std::string OsDescription() = 0;
    virtual int MemoryMB() = 0;
    virtual std::string AppId() = 0;
    virtual std::string AppVersion() = 0;
    // Whether some network interface other than loopback is up with a routable address. Not a
    // promise that a server answers; cheap enough to ask before each request.
    virtual bool InternetReachable() = 0;
};

struct DeviceSettings {
    std::string language;  // --lang; empty: the environment's
    std::string region;    // empty: the locale's
    std::string appId = "by.tarvelo.constructor";
    std::string appVersion = "1.0";
};

// What the machine says: the environment, /sys/class/dmi/id/product_name, /etc/os-release,
// uname, sysinfo and getifaddrs. Values that cannot change while the game runs are read once.
class DesktopDeviceInfo final : public DeviceInfo {
public:
    DesktopDeviceInfo() = default;
    explicit DesktopDeviceInfo(DeviceSettings settings) : _settings(std::move(settings)) {}
    std::string SystemLanguage() override;
    void SetLanguage(std::string_view language) override { _settings.language = language; }
    std::string RegionCode() override;
    float ScreenDpi() override { return _dpi; }
    void SetScreenDpi(float dpi) override;
    std::string DeviceModel() override;
    std::string OsDescription() override;
    int MemoryMB() override;
    std::string AppId() override { return _settings.appId; }
    std::string AppVersion() override { return _settings.appVersion; }
    bool InternetReachable() override;

private:
    DeviceSettings _settings;
    float _dpi = 96;
    std::string _model, _os;
};

// Every answer is a field a test sets.
class FakeDeviceInfo final : public DeviceInfo {
public:
    std::string SystemLanguage() override { return language; }
    void SetLanguage(std::string_view value) override { language = value.empty() ? "en" : std::string(value.substr(0, value.find('_'))); }
    std::string RegionCode() override { return region; }
    float ScreenDpi() override { return dpi; }
    void SetScreenDpi(float value) override { dpi = value; }
    std::string DeviceModel() override { return model; }
    std::string OsDescription() override { return os; }
    int MemoryMB() override { return memoryMB; }
    std::string AppId() override { return appId; }
    std::string AppVersion() override { return appVersion; }
    bool InternetReachable() override { return internet; }

    std::string language = "en", region = "US", model = "Test PC", os = "Test OS 1.0";
    std::string appId = "by.tarvelo.constructor", appVersion = "1.0";
    float dpi = 96;
    int memoryMB = 4096;
    bool internet = true;
};

// PRETTY_NAME of an os-release file (quotes and backslash escapes undone), else NAME plus
// VERSION; "" when it names neither.
std::string OsReleaseName(std::string_view osRelease);

}  // namespace engine
