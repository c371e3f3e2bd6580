#pragma once
// tools/promo-server on 127.0.0.1 over real TLS, with the sample campaign and the build's
// self-signed certificate, and the game's promotion configuration pointing at it. Tests add
// routes of their own through server->Http() before Start().

#include <memory>
#include <string>

#include "promo/promo_config.h"
#include "promo_server.h"

namespace promotest {

class LocalService {
public:
    LocalService()
        : server(std::make_unique<promo_server::PromoServer>(PROMO_TEST_CERT, PROMO_TEST_KEY, PROMO_SAMPLE_DIR)) {}

    // The port it listens on, or -1.
    int StartService() {
        port = server->Start();
        return port;
    }
    // The game asks https://127.0.0.1:PORT + prefix, trusting caFile. The timeouts are generous:
    // under a loaded sanitizer build a local TLS handshake can take seconds, and a test that
    // wants a timeout asks for a short one.
    void Configure(const std::string& prefix, std::string caFile = PROMO_TEST_CERT, int serverPort = 0,
                   float totalTimeoutSeconds = 10) {
        MoreGames::PromoConfig c;
        c.serviceUrl = "https://127.0.0.1:" + std::to_string(serverPort ? serverPort : port) + prefix;
        c.caFile = std::move(caFile);
        c.connectTimeoutSeconds = 5;
        c.totalTimeoutSeconds = totalTimeoutSeconds;
        c.maxBodyKB = 256;
        MoreGames::PromoConfig::Set(c);
    }

    std::unique_ptr<promo_server::PromoServer> server;
    int port = 0;
};

}  // namespace promotest
