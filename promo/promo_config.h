#pragma once
// Where the cross-promotion service is and how long to wait for it. The packaged asset
// "PromoConf" gives the defaults; a maker running a private service may put "promo.json"
// (the same members) into the data folder, and --promo-url sets the address for one run.
//
//   {"serviceUrl": "https://promo.example.com:8443", "caFile": "/etc/promo/ca.pem"}
//
// serviceUrl is https://HOST[:PORT]; the request's path and query are appended to it. An
// empty address means there is no service: the game keeps its cache and its defaults.

#include <string>

namespace engine {
class FieldVisitor;
}

namespace MoreGames {

struct PromoConfig {
    std::string serviceUrl;
    // Certificates trusted for the service besides the system's (a private service's own).
    std::string caFile;
    float connectTimeoutSeconds = 10;
    float totalTimeoutSeconds = 30;
    int maxBodyKB = 12 * 1024;

    void Fields(engine::FieldVisitor& v);

    // The configuration in force: read once on first use.
    static const PromoConfig& Current();
    // Replaces it (tests, and the start of the program after the flags are read).
    static void Set(PromoConfig config);
    // Reads the packaged asset and the data folder's promo.json over it.
    static PromoConfig Read();
    // The service's address without a trailing "/", or "" (logged once) when none is usable.
    static std::string BaseUrl(const PromoConfig& config);
};

}  // namespace MoreGames
