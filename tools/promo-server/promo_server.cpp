/*
 * Runs a plain HTTP server on a loopback port and puts a TLS front before it. Start brings up the
 * HTTP side first and then lets the front listen and relay to it; Stop goes the other way round.
 * The route's handler loads the campaign and turns the raw request target into a body with Answer.
 */
#include "promo_server.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "promo_service.h"
#include "tls_front.h"

namespace promo_server {

struct PromoServer::Impl {
    Impl(const std::filesystem::path& cert, const std::filesystem::path& key) : front(cert, key) {
        // One request a connection: the front rewrites only a connection's first request line.
        http.set_keep_alive_max_count(1);
    }
    TlsFront front;
    httplib::Server http;
    std::filesystem::path folder;
    std::thread thread;
    std::atomic<int> requests{0};
};

PromoServer::PromoServer(const std::filesystem::path& cert, const std::filesystem::path& key,
                         std::filesystem::path folder)
    : _impl(std::make_unique<Impl>(cert, key)) {
    _impl->folder = std::move(folder);
    // The handler keeps a plain pointer: Impl stays at one heap address, and the destructor's Stop
    // joins the server thread before Impl goes.
    Impl* impl = _impl.get();
    _impl->http.Get("/smartBanner/", [impl](const httplib::Request& req, httplib::Response& res) {
        // Counted before the campaign is loaded, so a request that ends in status 500 counts too.
        ++impl->requests;
        std::string error;
        std::optional<Campaign> campaign = Campaign::Load(impl->folder, error);
        if (!campaign) {
            std::fprintf(stderr, "promo-server: %s\n", error.c_str());
            res.status = 500;
            res.set_content("the campaign folder is not usable", "text/plain");
            return;
        }
        // req.target is the raw request target: httplib's own query parser would split the
        // stored links at their "=".
        const std::string body = Answer(*campaign, req.target);
        res.set_content(body, body == "no" ? "text/plain" : "application/x-plist");
    });
}

PromoServer::~PromoServer() { Stop(); }

bool PromoServer::Valid() const { return _impl->front.Valid() && _impl->http.is_valid(); }

int PromoServer::Start(const std::string& host, int port) {
    if (!Valid()) return -1;
    // Binding before the thread starts makes the port known here, for the front to relay to.
    const int backend = _impl->http.bind_to_any_port("127.0.0.1");
    if (backend < 0) return -1;
    _impl->thread = std::thread([impl = _impl.get()] { impl->http.listen_after_bind(); });
    // httplib 0.11 has no wait_until_ready: poll, for at most five seconds.
    for (int i = 0; i < 500 && !_impl->http.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!_impl->http.is_running()) return -1;
    return _impl->front.Start(host, port, backend);
}

void PromoServer::Stop() {
    // The front ends its connections while the HTTP server can still answer them. The destructor
    // may call this again after an explicit Stop, hence the joinable check.
    _impl->front.Stop();
    _impl->http.stop();
    if (_impl->thread.joinable()) _impl->thread.join();
}

httplib::Server& PromoServer::Http() { return _impl->http; }

int PromoServer::Requests() const { return _impl->requests.load(); }

}  // namespace promo_server
