#pragma once
// The TLS side of promo-server, in front of a plain cpp-httplib server on a loopback port.
//
// cpp-httplib 0.11 refuses (400) a request target with more than one "?", before any
// handler sees it, and the game's requests carry stored links with "?" of their own. So the
// front ends TLS itself (OpenSSL), writes every "?" of the query after the first as "%3F" in
// the request line (the service percent-decodes its values, so the links read the same), and
// relays the connection to the plain server.

#include <atomic>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

typedef struct ssl_ctx_st SSL_CTX;

namespace promo_server {

class TlsFront {
public:
    TlsFront(const std::filesystem::path& cert, const std::filesystem::path& key);
    ~TlsFront();
    TlsFront(const TlsFront&) = delete;
    TlsFront& operator=(const TlsFront&) = delete;

    bool Valid() const { return _ctx != nullptr; }
    // Listens on host:port (0: any free port) and relays to 127.0.0.1:backendPort; the port
    // it listens on, or -1.
    int Start(const std::string& host, int port, int backendPort);
    // Stops accepting and waits for the open connections to end.
    void Stop();

    // The request line with the extra "?" of its target encoded.
    static std::string RewriteRequestLine(const std::string& line);

private:
    void Accept();
    void Serve(int client);

    SSL_CTX* _ctx = nullptr;
    int _listen = -1;
    int _backendPort = 0;
    std::atomic<bool> _stop{false};
    std::thread _acceptor;
    std::mutex _mutex;
    struct Connection {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Connection> _connections;
};

}  // namespace promo_server
