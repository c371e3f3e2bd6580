// promo-server: the cross-promotion service for a maker's own games, over HTTPS.
//
//   promo-server --campaign DIR --cert CERT.pem --key KEY.pem [--host 127.0.0.1] [--port 8443]
//   promo-server --campaign DIR --answer '/smartBanner/?lang=eng&...'   (prints the answer)
//
// See README.md beside this file for the campaign folder.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <cstdlib>
#include <optional>
#include <string>

#include "promo_server.h"
#include "promo_service.h"

namespace {
// The handler does nothing but set this flag, as little else is allowed in a signal handler; main
// polls it.
volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }
// Returns the exit code for wrong arguments, so that main can end with "return Usage()".
int Usage() {
    std::fputs("usage: promo-server --campaign DIR --cert CERT.pem --key KEY.pem [--host HOST] [--port N]\n"
               "       promo-server --campaign DIR --answer TARGET\n", stderr);
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    std::string campaign, cert, key, answer, host = "127.0.0.1";
    int port = 8443;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Every option takes a value, so arguments are read in pairs and a name left alone at the
        // end is an error.
        if (i + 1 >= argc) return Usage();
        std::string v = argv[++i];
        if (a == "--campaign") campaign = v;
        else if (a == "--cert") cert = v;
        else if (a == "--key") key = v;
        else if (a == "--host") host = v;
        else if (a == "--answer") answer = v;
        else if (a == "--port") port = std::atoi(v.c_str());
        else return Usage();
    }
    if (campaign.empty()) return Usage();
    std::string error;
    // Loaded in both modes, so an unusable campaign is reported before the server starts. The
    // server itself gets the folder's path, not this copy.
    std::optional<promo_server::Campaign> loaded = promo_server::Campaign::Load(campaign, error);
    if (!loaded) {
        std::fprintf(stderr, "promo-server: %s\n", error.c_str());
        return 1;
    }
    // This mode needs neither certificate nor port, so it comes before their check. The body is
    // written by its length, with no newline added.
    if (!answer.empty()) {
        const std::string body = promo_server::Answer(*loaded, answer);
        std::fwrite(body.data(), 1, body.size(), stdout);
        return 0;
    }
    // atoi gives 0 for text that is not a number, which is refused here along with an explicit
    // port 0.
    if (cert.empty() || key.empty() || port <= 0 || port > 65535) return Usage();
    promo_server::PromoServer server(cert, key, campaign);
    if (!server.Valid()) {
        std::fprintf(stderr, "promo-server: the certificate or key cannot be used\n");
        return 1;
    }
    // Set before Start, so a signal that comes while the server is starting still leads to Stop.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (server.Start(host, port) < 0) {
        std::fprintf(stderr, "promo-server: cannot listen on %s:%d\n", host.c_str(), port);
        return 1;
    }
    std::fprintf(stderr, "promo-server: serving %s on https://%s:%d/smartBanner/\n", campaign.c_str(), host.c_str(), port);
    while (!gStop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Stop();
    return 0;
}
