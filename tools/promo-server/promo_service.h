#pragma once
// The cross-promotion service's answers, from a folder of campaign files. Knows nothing of
// HTTP: it takes the raw request target and gives the body.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace promo_server {

// The request's query, read from the raw target: pieces split at "&", each at its first "="
// (stored links carry "=" and "?" of their own), values percent-decoded with "&amp;" (the
// client's "%26amp;") turned back into "&".
std::map<std::string, std::string> ParseQuery(std::string_view target);
// The three links of "MoreGameUrl1:...;MoreGameUrl2:...;MoreGameUrl3:..." (a link may hold
// ";" itself, so the entries are found by their markers).
std::vector<std::string> ParseIgnoreKeys(std::string_view value);
// Percent-decoding, then "&amp;" as "&": the form links are compared in.
std::string NormalizeLink(std::string_view text);

struct Campaign {
    struct Picture {
        std::string bytes;
        std::string url;
    };
    struct Tile {
        std::string bytes;
        std::string url;
        std::string name;    // for "eng"
        std::string nameRu;  // for "ru"; the name when empty
    };
    std::optional<long long> frequency;
    std::optional<Picture> banner;
    std::optional<Picture> interstitial;
    std::vector<Tile> tiles;

    // folder/campaign.json and the pictures it names; nothing (with the reason) when the
    // folder does not hold a usable campaign.
    static std::optional<Campaign> Load(const std::filesystem::path& folder, std::string& error);
};

// The body for a request: "no" when the device already holds everything, else the XML
// property list of what is new for it.
std::string Answer(const Campaign& campaign, std::string_view target);

std::string Base64(std::string_view bytes);

}  // namespace promo_server
