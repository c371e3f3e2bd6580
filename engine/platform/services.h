#pragma once
// The one place the game reaches the outside world through. Each service is an interface
// (declared in its own header) with a desktop implementation, installed by default on first
// use, and a recording fake for tests:
//
//   engine::Services::UrlOpener().Open("https://example.com/?a=1&b=2");
//   auto* urls = &engine::Services::Emplace<engine::FakeUrlOpener>();   // in a test
//
// Install and Emplace replace the service (the old one is destroyed at once); installing
// nullptr brings the desktop default back. Replace services on the main thread, at start-up
// or in a test, while no other thread is using the one being replaced. The accessors may be
// called from any thread; whether a service itself may be is said in its header.

#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

class UrlOpener;
class FolderOpener;
class WebClient;
class Localization;
class DeviceInfo;
class Gallery;
class Toaster;
class ShareSheet;
class Permissions;
class AppLauncher;
class LegacySaves;
class Analytics;
class AdNetworks;

class Services {
public:
    static engine::UrlOpener& UrlOpener();
    static engine::FolderOpener& FolderOpener();
    static engine::WebClient& WebClient();
    static engine::Localization& Localization();
    static engine::DeviceInfo& DeviceInfo();
    static engine::Gallery& Gallery();
    static engine::Toaster& Toaster();
    static engine::ShareSheet& ShareSheet();
    static engine::Permissions& Permissions();
    static engine::AppLauncher& AppLauncher();
    static engine::LegacySaves& LegacySaves();
    static engine::Analytics& Analytics();
    static engine::AdNetworks& AdNetworks();

    static void Install(std::unique_ptr<engine::UrlOpener> service);
    static void Install(std::unique_ptr<engine::FolderOpener> service);
    static void Install(std::unique_ptr<engine::WebClient> service);
    static void Install(std::unique_ptr<engine::Localization> service);
    static void Install(std::unique_ptr<engine::DeviceInfo> service);
    static void Install(std::unique_ptr<engine::Gallery> service);
    static void Install(std::unique_ptr<engine::Toaster> service);
    static void Install(std::unique_ptr<engine::ShareSheet> service);
    static void Install(std::unique_ptr<engine::Permissions> service);
    static void Install(std::unique_ptr<engine::AppLauncher> service);
    static void Install(std::unique_ptr<engine::LegacySaves> service);
    static void Install(std::unique_ptr<engine::Analytics> service);
    static void Install(std::unique_ptr<engine::AdNetworks> service);

    // Makes a T, installs it in the slot of the interface it implements and returns it.
    template <class T, class... A>
    static T& Emplace(A&&... args) {
        auto service = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *service;
        Install(std::move(service));
        return ref;
    }

    // The --no-external switch: while external programs are not allowed, the URL opener, the
    // folder opener and the app launcher refuse everything (and log it). Allowed unless switched off.
    static void SetExternalAllowed(bool allowed);
    static bool ExternalAllowed();

    // Every service back to its desktop default, external programs allowed (tests).
    static void Reset();
};

}  // namespace engine
