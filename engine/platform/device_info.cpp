/*
 * Answers questions about the machine by reading system files, calling the kernel and falling back
 * to settings or the environment. Text from outside passes through Clean before it is kept. The
 * model and the system description are stored on first use, while memory and network state are
 * asked for on every call. Nothing here locks, so calls that fill the stored strings must not
 * overlap.
 */
#include "engine/platform/device_info.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/locale_names.h"
#include "engine/platform/text_checks.h"

namespace engine {
namespace {

std::string ReadSmallFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string text(4096, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer ends the read in a failed state, yet gcount still tells how
    // many bytes arrived. Anything beyond 4096 bytes is left out.
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

// Machine-given text goes into mails and analytics: one line, valid UTF-8, no controls.
std::string Clean(std::string_view text) {
    std::string valid = ToValidUtf8(text);
    std::string out;
    for (char c : valid) {
        unsigned char u = static_cast<unsigned char>(c);
        // Going byte by byte cannot damage a longer character, since all bytes of a multi-byte
        // UTF-8 sequence are 0x80 or above.
        out += u < 0x20 || u == 0x7f ? ' ' : c;
    }
    size_t b = out.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    size_t e = out.find_last_not_of(' ');
    return out.substr(b, e - b + 1);
}

std::string Unquote(std::string_view v) {
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        char q = v.front();
        v = v.substr(1, v.size() - 2);
        // Backslashes are ordinary characters inside single quotes; only double quotes go on to
        // the unescaping loop.
        if (q == '\'') return std::string(v);
        std::string out;
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i] == '\\' && i + 1 < v.size()) ++i;
            out += v[i];
        }
        return out;
    }
    return std::string(v);
}

// Tells only whether an address could reach beyond this machine and its link. Private network
// addresses pass, and families other than IPv4 and IPv6 do not.
bool Routable(const sockaddr* addr) {
    if (addr->sa_family == AF_INET) {
        uint32_t a = ntohl(reinterpret_cast<const sockaddr_in*>(addr)->sin_addr.s_addr);
        return (a >> 24) != 127 && (a >> 16) != 0xA9FE && a != 0;  // not loopback or link-local
    }
    if (addr->sa_family == AF_INET6) {
        const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr;
        return !IN6_IS_ADDR_LOOPBACK(&a) && !IN6_IS_ADDR_LINKLOCAL(&a) && !IN6_IS_ADDR_UNSPECIFIED(&a);
    }
    return false;
}

}  // namespace

std::string OsReleaseName(std::string_view text) {
    std::map<std::string, std::string> values;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
        // A repeated key keeps its last value, as with assignments in a shell.
        values[line.substr(0, eq)] = Unquote(line.substr(eq + 1));
    }
    if (!values["PRETTY_NAME"].empty()) return values["PRETTY_NAME"];
    std::string name = values["NAME"];
    // NAME=Foo with VERSION="2 (Bar)" gives "Foo 2 (Bar)"; a VERSION alone gets no leading space.
    // Looking up a missing key yields an empty string.
    if (!values["VERSION"].empty()) name += (name.empty() ? "" : " ") + values["VERSION"];
    return name;
}

std::string DesktopDeviceInfo::SystemLanguage() {
    std::string lang = LanguageOfLocale(_settings.language);
    return lang.empty() ? EnvironmentLanguage() : lang;
}

std::string DesktopDeviceInfo::RegionCode() {
    if (_settings.region.size() == 2) {
        // The setting holds a bare region while RegionOfLocale reads a locale, so a placeholder
        // language goes in front. If nothing comes back, the environment decides.
        std::string r = RegionOfLocale("xx_" + _settings.region);
        if (!r.empty()) return r;
    }
    return EnvironmentRegion();
}

void DesktopDeviceInfo::SetScreenDpi(float dpi) {
    // NaN needs the isfinite test, because comparing it with 0 is false and would let it through.
    if (!std::isfinite(dpi) || dpi <= 0) {
        Log::Warning("Ignoring a screen dpi of ", dpi);
        return;
    }
    _dpi = dpi;
}

std::string DesktopDeviceInfo::DeviceModel() {
    if (_model.empty()) {
        _model = Clean(ReadSmallFile("/sys/class/dmi/id/product_name"));
        // The fallback also keeps the field from staying empty, which is the mark for "not read
        // yet"; without it every call would read the file again.
        if (_model.empty()) _model = "Linux PC";
    }
    return _model;
}

std::string DesktopDeviceInfo::OsDescription() {
    if (_os.empty()) {
        std::string name = ReadSmallFile("/etc/os-release");
        if (name.empty()) name = ReadSmallFile("/usr/lib/os-release");
        name = Clean(OsReleaseName(name));
        utsname u{};
        std::string kernel;
        if (uname(&u) == 0) kernel = Clean(std::string(u.sysname) + " " + u.release + " " + u.machine);
        // With both parts known the result looks like "Foo 2 (Linux 6.1 x86_64)"; with one
        // missing, the other stands alone without brackets.
        _os = name.empty() ? kernel : kernel.empty() ? name : name + " (" + kernel + ")";
        if (_os.empty()) _os = "Linux";
    }
    return _os;
}

int DesktopDeviceInfo::MemoryMB() {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return 0;
    // totalram counts blocks of mem_unit bytes. The cast comes before the multiplication so that
    // the product cannot overflow where long has 32 bits.
    unsigned long long bytes = static_cast<unsigned long long>(info.totalram) * info.mem_unit;
    return static_cast<int>(bytes / (1024ull * 1024ull));
}

bool DesktopDeviceInfo::InternetReachable() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* it = list; it && !found; it = it->ifa_next) {
        // An interface appears once per address, and an entry may have no address at all, which
        // Routable could not read.
        if (!it->ifa_addr || (it->ifa_flags & IFF_LOOPBACK)) continue;
        if (!(it->ifa_flags & IFF_UP) || !(it->ifa_flags & IFF_RUNNING)) continue;
        found = Routable(it->ifa_addr);
    }
    freeifaddrs(list);
    return found;
}

}  // namespace engine
