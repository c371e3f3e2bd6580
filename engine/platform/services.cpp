/*
 * Keeps one replaceable object per service interface and hands out references to it. An accessor
 * goes to the slot of its interface, which makes the desktop default if it is empty; Install puts
 * another object in that same slot and destroys the old one. A reference is good only until its
 * slot is next set, so replacing must not overlap with use. The switch for external programs is a
 * separate flag that the slots do not consult, and Reset restores both.
 */
#include "engine/platform/services.h"

#include <atomic>
#include <mutex>

#include "engine/platform/ad_network.h"
#include "engine/platform/analytics.h"
#include "engine/platform/app_launcher.h"
#include "engine/platform/device_info.h"
#include "engine/platform/folder_opener.h"
#include "engine/platform/gallery.h"
#include "engine/platform/legacy_saves.h"
#include "engine/platform/localization.h"
#include "engine/platform/permissions.h"
#include "engine/platform/share_sheet.h"
#include "engine/platform/toast.h"
#include "engine/platform/url_opener.h"
#include "engine/platform/web.h"

namespace engine {
namespace {

// Atomic so that it can be read on one thread while another sets it; it guards no other data.
std::atomic<bool> gExternalAllowed{true};

// One slot per service: the installed one, or the desktop default made on first use.
template <class Interface, class Default>
class Slot {
public:
    // The lock makes two first callers share one default. It also covers the default's
    // constructor, which therefore must not ask for its own service: the mutex is not recursive.
    // It protects the pointer, not later use of the service.
    Interface& Get() {
        std::lock_guard lock(_mutex);
        if (!_service) _service = std::make_unique<Default>();
        return *_service;
    }
    void Set(std::unique_ptr<Interface> service) {
        // Declared outside the inner block so that it outlives the lock. A null service leaves the
        // slot empty, and the next Get makes a fresh default.
        std::unique_ptr<Interface> old;
        {
            std::lock_guard lock(_mutex);
            old = std::move(_service);
            _service = std::move(service);
        }
        // The old one goes outside the lock: its destructor may use other services.
    }

private:
    std::mutex _mutex;
    std::unique_ptr<Interface> _service;
};

template <class Interface, class Default>
Slot<Interface, Default>& SlotOf() {
    // Built on the first call, thread-safely, once per pair of template arguments. An accessor and
    // its Install must name the same pair or they would reach different slots, so the helpers
    // below spell each pair once.
    static Slot<Interface, Default> slot;
    return slot;
}

auto& Urls() { return SlotOf<UrlOpener, DesktopUrlOpener>(); }
auto& Folders() { return SlotOf<FolderOpener, DesktopFolderOpener>(); }
auto& Webs() { return SlotOf<WebClient, CurlWebClient>(); }
auto& Locs() { return SlotOf<Localization, CatalogueLocalization>(); }
auto& Devices() { return SlotOf<DeviceInfo, DesktopDeviceInfo>(); }
auto& Galleries() { return SlotOf<Gallery, DesktopGallery>(); }
auto& Toasters() { return SlotOf<Toaster, ToastQueue>(); }
auto& Shares() { return SlotOf<ShareSheet, DesktopShareSheet>(); }
auto& Perms() { return SlotOf<Permissions, DesktopPermissions>(); }
auto& Launchers() { return SlotOf<AppLauncher, DesktopAppLauncher>(); }
auto& Legacies() { return SlotOf<LegacySaves, FileLegacySaves>(); }
auto& Analyticses() { return SlotOf<Analytics, FileAnalytics>(); }
auto& AdNets() { return SlotOf<AdNetworks, DesktopAdNetworks>(); }

}  // namespace

UrlOpener& Services::UrlOpener() { return Urls().Get(); }
FolderOpener& Services::FolderOpener() { return Folders().Get(); }
WebClient& Services::WebClient() { return Webs().Get(); }
Localization& Services::Localization() { return Locs().Get(); }
DeviceInfo& Services::DeviceInfo() { return Devices().Get(); }
Gallery& Services::Gallery() { return Galleries().Get(); }
Toaster& Services::Toaster() { return Toasters().Get(); }
ShareSheet& Services::ShareSheet() { return Shares().Get(); }
Permissions& Services::Permissions() { return Perms().Get(); }
AppLauncher& Services::AppLauncher() { return Launchers().Get(); }
LegacySaves& Services::LegacySaves() { return Legacies().Get(); }
Analytics& Services::Analytics() { return Analyticses().Get(); }
AdNetworks& Services::AdNetworks() { return AdNets().Get(); }

// Inside Services the plain name UrlOpener means the accessor, so the parameter type needs its
// engine:: prefix.
void Services::Install(std::unique_ptr<engine::UrlOpener> s) { Urls().Set(std::move(s)); }
void Services::Install(std::unique_ptr<engine::FolderOpener> s) { Folders().Set(std::move(s)); }
void Services::Install(std::unique_ptr<engine::WebClient> s) { Webs().Set(std::move(s)); }
void Services::Install(std::unique_ptr<engine::Localization> s) { Locs().Set(std::move(s)); }
void Services::Install(std::unique_ptr<engine::DeviceInfo> s) { Devices().Set(std::move(s)); }
void Services::Install(std::unique_ptr<engine::Gallery> s) { Galleries().Set(std::move(s)); }
void Services::Install(std::unique_ptr<engine::Toaster> s) { Toasters().Set(std::move(s)); }
void Services::Install(std::unique_ptr<engine::ShareSheet> s) { Shares().Set(std::move(s)); }
void Services::Install(std::unique_ptr<engine::Permissions> s) { Perms().Set(std::move(s)); }
void Services::Install(std::unique_ptr<engine::AppLauncher> s) { Launchers().Set(std::move(s)); }
void Services::Install(std::unique_ptr<engine::LegacySaves> s) { Legacies().Set(std::move(s)); }
void Services::Install(std::unique_ptr<engine::Analytics> s) { Analyticses().Set(std::move(s)); }
void Services::Install(std::unique_ptr<engine::AdNetworks> s) { AdNets().Set(std::move(s)); }

void Services::SetExternalAllowed(bool allowed) { gExternalAllowed.store(allowed); }
bool Services::ExternalAllowed() { return gExternalAllowed.load(); }

void Services::Reset() {
    // Nothing is rebuilt here: a default is made when it is next asked for. References a test kept
    // to its fakes end here.
    Urls().Set(nullptr);
    Folders().Set(nullptr);
    Webs().Set(nullptr);
    Locs().Set(nullptr);
    Devices().Set(nullptr);
    Galleries().Set(nullptr);
    Toasters().Set(nullptr);
    Shares().Set(nullptr);
    Perms().Set(nullptr);
    Launchers().Set(nullptr);
    Legacies().Set(nullptr);
    Analyticses().Set(nullptr);
    AdNets().Set(nullptr);
    SetExternalAllowed(true);
}

}  // namespace engine
