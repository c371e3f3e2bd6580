/*
 * Builds a mailto link and hands it to the engine's URL opener. Send loads the asset, takes the
 * subject from the last part of the application id, has Message put the device facts between
 * localized texts, and runs the whole link through SmartEscapeURL. The helpers split, escape and
 * fill strings and keep no state. RegisterAsset uses the same name, "Mail", that Send loads by.
 */
#include "promo/mail.h"

#include <vector>

#include "core/localize.h"
#include "engine/core/log.h"
#include "engine/data/fields.h"
#include "engine/data/resource_store.h"
#include "engine/platform/device_info.h"
#include "engine/platform/services.h"
#include "engine/platform/url_opener.h"

namespace Mail {
namespace {

// Keeps empty parts, so there is one more part than there are separators: "a=" gives "a" and "",
// and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// UTF-8 percent-encoding of everything but the unreserved characters; a space comes out as
// "%20" (the escaper's "+" for a space is replaced so mail programs do not show it).
std::string Escape(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Taken as unsigned because std::isalnum needs a non-negative value and c >> 4 must stay
    // within 0 to 15; the byte 0xC3 becomes "%C3".
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out += "%20";
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// "com.example.app" gives "app"; an id without a dot comes back whole.
std::string LastSegment(const std::string& id) {
    size_t dot = id.rfind('.');
    return dot == std::string::npos ? id : id.substr(dot + 1);
}

std::string Fill(std::string pattern, const std::vector<std::string>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string mark = "{" + std::to_string(i) + "}";
        // Each mark is replaced once, at its first place; a value without a mark is skipped.
        size_t at = pattern.find(mark);
        if (at != std::string::npos) pattern.replace(at, mark.size(), values[i]);
    }
    return pattern;
}

}  // namespace

void MailAsset::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "mail", mail);
    engine::Field(v, "currentBundleVersion", currentBundleVersion);
}

void Mail::RegisterAsset() { engine::ResourceStore::RegisterJsonAsset<MailAsset>("Mail"); }

std::string Mail::Message(int32_t currentBundleVersion) {
    engine::DeviceInfo& d = engine::Services::DeviceInfo();
    // The order of the list must match {0} to {6}, since Fill pairs them by position.
    const std::string facts = Fill(
        "\n---------------------------------------\n1){0} 2){1} 3){2} 4){3} 5){4} 6){5} 7){6}\n"
        "---------------------------------------\n",
        {LastSegment(d.AppId()), "Linux", d.AppVersion(), std::to_string(currentBundleVersion), d.DeviceModel(),
         d.OsDescription(), std::to_string(d.MemoryMB())});
    return LocalizeExtensions::Localize("dontRemove") + facts + LocalizeExtensions::Localize("enterMessage") + ":\n";
}

std::string Mail::SmartEscapeURL(const std::string& url) {
    // The part before the first "?" is kept unescaped: "mailto:X?subject=About app" becomes
    // "mailto:X?subject=About%20app".
    size_t q = url.find('?');
    if (q == std::string::npos) return url;
    std::string query = url.substr(q + 1);
    if (size_t second = query.find('?'); second != std::string::npos) query.resize(second);
    std::vector<std::string> pieces = Split(query, '&');
    std::string joined;
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::vector<std::string> kv = Split(pieces[i], '=');
        // A piece such as "a" or "a=b=c" splits into one or three parts and is left out.
        if (kv.size() != 2) continue;
        joined += Escape(kv[0]) + "=" + Escape(kv[1]);
        if (i + 1 < pieces.size()) joined += "&";
    }
    return url.substr(0, q) + "?" + joined;
}

void Mail::Send() {
    auto asset = engine::ResourceStore::TryLoad<MailAsset>(Path_to_Asset);
    if (!asset) return;
    const std::string subject = "About " + LastSegment(engine::Services::DeviceInfo().AppId());
    engine::Services::UrlOpener().Open(
        SmartEscapeURL("mailto:" + asset->mail + "?subject=" + subject + "&body=" + Message(asset->currentBundleVersion)));
}

}  // namespace Mail
