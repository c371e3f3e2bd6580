/*
 * Decides what a device should get from a campaign and writes it as an XML property list.
 * Campaign::Load reads campaign.json and every picture it names into memory, and Answer compares
 * that with the links the device reports in its query. Links are compared in the form
 * NormalizeLink gives, on both sides, while the answer carries them as the campaign file spells
 * them. Nothing is kept between calls.
 */
#include "promo_service.h"

#include <openssl/evp.h>
#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace promo_server {
namespace {

// The value of one hex digit in either case, or -1, which PercentDecode uses to tell a real escape
// from a stray "%".
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One pass, so decoded text is not decoded again: "%253D" becomes "%3D". A "%" without two hex
// digits after it stays as it is, as in "100%".
std::string PercentDecode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && Hex(s[i + 1]) >= 0 && Hex(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(Hex(s[i + 1]) * 16 + Hex(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    // The search goes on behind the inserted text, so "&amp;amp;" becomes "&amp;" and not "&". An
    // empty from would never finish.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// Nothing when the file cannot be opened; an empty file gives an empty string, which ReadPicture
// refuses on its own.
std::optional<std::string> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A missing key and a value that is not a string both give an empty string, so callers test only
// for empty.
std::string Text(const nlohmann::json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// On failure error holds the reason and url may already be filled in; Load then drops the whole
// campaign.
bool ReadPicture(const std::filesystem::path& folder, const nlohmann::json& o, const char* what,
                 std::string& bytes, std::string& url, std::string& error) {
    if (!o.is_object()) {
        error = std::string(what) + " is not an object";
        return false;
    }
    url = Text(o, "url");
    const std::string image = Text(o, "image");
    if (url.empty() || image.empty()) {
        error = std::string(what) + " needs \"image\" and \"url\"";
        return false;
    }
    // Pictures come from the campaign folder only.
    const std::filesystem::path p = folder / image;
    // An absolute path would replace the folder when joined to it. Any ".." is refused, even
    // inside a name such as "a..b.png".
    if (image.find("..") != std::string::npos || std::filesystem::path(image).is_absolute()) {
        error = std::string(what) + ": the picture must lie inside the campaign folder";
        return false;
    }
    std::optional<std::string> data = ReadFile(p);
    if (!data || data->empty()) {
        error = std::string(what) + ": cannot read " + p.string();
        return false;
    }
    bytes = std::move(*data);
    return true;
}

}  // namespace

std::string Base64(std::string_view bytes) {
    // Four characters for each started group of three bytes, plus one for the zero byte that
    // EVP_EncodeBlock adds. Four bytes need 8 + 1 = 9; the call returns 8 and the resize cuts the
    // zero off.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(std::max(0, n)));
    return out;
}

std::string NormalizeLink(std::string_view text) {
    // Decoding must come first: "%26amp;" turns into "&amp;" only here, and the replacement then
    // makes it "&".
    std::string s = PercentDecode(text);
    ReplaceAll(s, "&amp;", "&");
    return s;
}

std::map<std::string, std::string> ParseQuery(std::string_view target) {
    std::map<std::string, std::string> out;
    size_t q = target.find('?');
    if (q == std::string_view::npos) return out;
    std::string_view query = target.substr(q + 1);
    size_t start = 0;
    // start may equal the size after a trailing "&"; the piece is then empty and skipped.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        std::string_view piece = query.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!piece.empty()) {
            size_t eq = piece.find('=');
            // Without "=" eq is npos, so the whole piece becomes the key, with an empty value.
            // Keys are not decoded.
            std::string key(piece.substr(0, eq));
            std::string value = eq == std::string_view::npos ? std::string() : NormalizeLink(piece.substr(eq + 1));
            out.emplace(std::move(key), std::move(value));  // the first of a repeated key counts
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

std::vector<std::string> ParseIgnoreKeys(std::string_view value) {
    // Always three entries, empty where a marker is absent, so Answer can index them by slot.
    std::vector<std::string> links(3);
    for (int i = 1; i <= 3; ++i) {
        const std::string mark = "MoreGameUrl" + std::to_string(i) + ":";
        size_t at = value.find(mark);
        if (at == std::string_view::npos) continue;
        size_t from = at + mark.size();
        size_t to = value.size();
        if (i < 3) {
            // A link ends only at the next number's marker: "MoreGameUrl1:a;b;MoreGameUrl2:c"
            // gives "a;b", "c" and an empty third.
            size_t next = value.find(";MoreGameUrl" + std::to_string(i + 1) + ":", from);
            if (next != std::string_view::npos) to = next;
        }
        links[static_cast<size_t>(i - 1)] = std::string(value.substr(from, to - from));
    }
    return links;
}

std::optional<Campaign> Campaign::Load(const std::filesystem::path& folder, std::string& error) {
    std::optional<std::string> text = ReadFile(folder / "campaign.json");
    if (!text) {
        error = "cannot read " + (folder / "campaign.json").string();
        return std::nullopt;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next check
    // catches.
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "campaign.json is not a JSON object";
        return std::nullopt;
    }
    Campaign c;
    if (auto f = doc.find("frequency"); f != doc.end()) {
        // A number written as 3.0 is refused too, since it is not stored as an integer.
        if (!f->is_number_integer() || f->get<long long>() < 0) {
            error = "\"frequency\" is not a whole number of 0 or more";
            return std::nullopt;
        }
        c.frequency = f->get<long long>();
    }
    // Either picture may be absent, but one that is present and unusable fails the whole load.
    for (const char* key : {"banner", "interstitial"}) {
        auto it = doc.find(key);
        if (it == doc.end()) continue;
        Picture p;
        if (!ReadPicture(folder, *it, key, p.bytes, p.url, error)) return std::nullopt;
        (std::string(key) == "banner" ? c.banner : c.interstitial) = std::move(p);
    }
    if (auto t = doc.find("tiles"); t != doc.end()) {
        if (!t->is_array()) {
            error = "\"tiles\" is not a list";
            return std::nullopt;
        }
        for (const auto& o : *t) {
            Tile tile;
            if (!ReadPicture(folder, o, "a tile", tile.bytes, tile.url, error)) return std::nullopt;
            tile.name = Text(o, "name");
            tile.nameRu = Text(o, "nameRu");
            c.tiles.push_back(std::move(tile));
        }
    }
    return c;
}

std::string Answer(const Campaign& campaign, std::string_view target) {
    std::map<std::string, std::string> q = ParseQuery(target);
    // Indexing the map adds an empty value for a missing key, so absent parameters need no checks
    // of their own.
    const bool ru = q["lang"] == "ru";
    const std::string game = q["game"];
    std::vector<std::string> held = ParseIgnoreKeys(q["ignoreKeys"]);
    std::set<std::string> heldSet(held.begin(), held.end());

    plist_t root = plist_new_dict();
    bool any = false;
    // The dictionary takes over the value, so freeing root at the end frees all that was put into
    // it.
    auto set = [&](plist_t dict, const std::string& key, plist_t value) {
        plist_dict_set_item(dict, key.c_str(), value);
    };
    // The picture is left out when the device already reports this link. A new picture under an
    // unchanged link is therefore not sent.
    if (campaign.banner && NormalizeLink(campaign.banner->url) != q["smallBanner"]) {
        set(root, "imageSmall", plist_new_string(Base64(campaign.banner->bytes).c_str()));
        set(root, "actionUrlSmall", plist_new_string(campaign.banner->url.c_str()));
        any = true;
    }
    if (campaign.interstitial && NormalizeLink(campaign.interstitial->url) != q["Interstitial"]) {
        set(root, "imageInterstitial", plist_new_string(Base64(campaign.interstitial->bytes).c_str()));
        set(root, "actionUrlInterstitial", plist_new_string(campaign.interstitial->url.c_str()));
        any = true;
    }
    // New tiles go into the slots that are free or hold a game the campaign no longer has.
    std::set<std::string> offered;
    for (const auto& t : campaign.tiles) offered.insert(NormalizeLink(t.url));
    // Slot numbers start at 1, as in the keys. If the device holds A, nothing and C while the
    // campaign has A, D and E, slots 2 and 3 are free: D goes to 2 and E to 3.
    std::vector<int> slots;
    for (int i = 0; i < 3; ++i)
        if (held[static_cast<size_t>(i)].empty() || !offered.count(held[static_cast<size_t>(i)])) slots.push_back(i + 1);
    plist_t extra = plist_new_dict();
    size_t next = 0;
    for (const auto& t : campaign.tiles) {
        if (next >= slots.size()) break;
        const std::string link = NormalizeLink(t.url);
        // A tile the device already holds keeps its slot and must not be sent a second time into
        // another.
        if (heldSet.count(link)) continue;
        // Never the asking game itself.
        if (!game.empty() && link.find("id=" + game) != std::string::npos) continue;
        const std::string n = std::to_string(slots[next++]);
        set(extra, "MoreGameUrl" + n, plist_new_string(t.url.c_str()));
        set(extra, "MoreGameImg" + n, plist_new_string(Base64(t.bytes).c_str()));
        // For "ru" the Russian name is used if there is one, else the general name; with neither,
        // the text key is left out.
        const std::string& name = ru && !t.nameRu.empty() ? t.nameRu : t.name;
        if (!name.empty()) set(extra, "MoreGameImgText" + n, plist_new_string(name.c_str()));
    }
    if (plist_dict_get_size(extra) > 0) {
        set(root, "ExtraData", extra);
        any = true;
    } else {
        // Only a filled dictionary is handed to root; an empty one still belongs to this function.
        plist_free(extra);
    }
    std::string body = "no";
    if (any) {
        // The frequency only travels with something new; by itself it does not change the answer
        // from "no".
        if (campaign.frequency) set(root, "ImageInterstitialFrequency", plist_new_uint(static_cast<uint64_t>(*campaign.frequency)));
        char* xml = nullptr;
        uint32_t len = 0;
        // The XML is a buffer of the library's own, copied into body before it is released.
        plist_to_xml(root, &xml, &len);
        if (xml) body.assign(xml, len);
        plist_to_xml_free(xml);
    }
    plist_free(root);
    return body;
}

}  // namespace promo_server
