#pragma once
// The cross-promotion service over HTTPS: GET /smartBanner/ answered from a campaign folder
// (read again for every request, so a maker can change it while the server runs). TLS is
// ended by TlsFront, which relays to the HTTP server on a loopback port of its own.

#include <filesystem>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace promo_server {

class PromoServer {
public:
    PromoServer(const std::filesystem::path& cert, const std::filesystem::path& key, std::filesystem::path folder);
    ~PromoServer();
    PromoServer(const PromoServer&) = delete;
    PromoServer& operator=(const PromoServer&) = delete;

    bool Valid() const;
    // Binds host:port (port 0: any free one) and serves on a thread of its own; the port, or
    // -1 when it cannot listen. Returns once the server accepts connections.
    int Start(const std::string& host = "127.0.0.1", int port = 0);
    void Stop();
    // The HTTP server behind the TLS front, to add routes (tests add misbehaving ones).
    httplib::Server& Http();

    // How many /smartBanner/ requests were answered.
    int Requests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace promo_server
