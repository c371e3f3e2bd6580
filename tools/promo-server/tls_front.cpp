/*
 * Ends TLS for clients and relays the decrypted bytes to an HTTP server on the loopback address.
 * One thread accepts connections, and each connection gets a thread running Serve, which rewrites
 * the first request line and then copies bytes both ways until a side closes. The loops watch
 * _stop between short waits, so Stop can join every thread. The connection list is shared by the
 * accepting thread and Stop, under _mutex.
 */
#include "tls_front.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace promo_server {
namespace {

// Checked before each read, so the head can pass this by up to one buffer before reading ends.
constexpr size_t kMaxRequestLine = 16 * 1024;

// Makes a blocked read or write on the socket fail after this many seconds, so a silent peer
// cannot hold its thread, and with it Stop, forever.
void SetTimeouts(int fd, int seconds) {
    timeval tv{seconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool WriteAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that would end the process.
        ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool SslWriteAll(SSL* ssl, const char* data, size_t n) {
    while (n > 0) {
        int w = SSL_write(ssl, data, static_cast<int>(n));
        if (w <= 0) return false;
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

// Any failure returns before _ctx is set, and Start refuses to listen without it. The key must
// also match the certificate.
TlsFront::TlsFront(const std::filesystem::path& cert, const std::filesystem::path& key) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) return;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    if (SSL_CTX_use_certificate_chain_file(ctx, cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, key.c_str(), SSL_FILETYPE_PEM) != 1 || SSL_CTX_check_private_key(ctx) != 1) {
        ERR_clear_error();
        SSL_CTX_free(ctx);
        return;
    }
    _ctx = ctx;
}

TlsFront::~TlsFront() {
    Stop();
    if (_ctx) SSL_CTX_free(_ctx);
}

// Escapes each "?" after the first in the target: "GET /p?u=x?id=5 HTTP/1.1" becomes "GET
// /p?u=x%3Fid=5 HTTP/1.1". Percent-decoding the value later gives the "?" back. Lines without two
// separate spaces or without a query are returned unchanged.
std::string TlsFront::RewriteRequestLine(const std::string& line) {
    // METHOD SP TARGET SP VERSION
    size_t a = line.find(' ');
    size_t b = line.rfind(' ');
    if (a == std::string::npos || b == a) return line;
    std::string target = line.substr(a + 1, b - a - 1);
    size_t q = target.find('?');
    if (q == std::string::npos) return line;
    std::string out = target.substr(0, q + 1);
    for (size_t i = q + 1; i < target.size(); ++i) {
        if (target[i] == '?') out += "%3F";
        else out.push_back(target[i]);
    }
    return line.substr(0, a + 1) + out + line.substr(b);
}

int TlsFront::Start(const std::string& host, int port, int backendPort) {
    if (!_ctx) return -1;
    _backendPort = backendPort;
    _listen = ::socket(AF_INET, SOCK_STREAM, 0);
    if (_listen < 0) return -1;
    int one = 1;
    setsockopt(_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1 ||
        ::bind(_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(_listen, 16) != 0) {
        ::close(_listen);
        _listen = -1;
        return -1;
    }
    // With port 0 the system picks the port, so the real one is read back from the socket.
    socklen_t len = sizeof addr;
    getsockname(_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    _acceptor = std::thread([this] { Accept(); });
    return ntohs(addr.sin_port);
}

void TlsFront::Accept() {
    while (!_stop) {
        pollfd p{_listen, POLLIN, 0};
        // Waits at most 100 ms at a time, so that a stop is noticed without a new client.
        if (::poll(&p, 1, 100) <= 0) continue;
        int client = ::accept(_listen, nullptr, nullptr);
        if (client < 0) continue;
        std::lock_guard lock(_mutex);
        // Finished connections are joined as new ones come, so a long run does not pile them up.
        for (auto it = _connections.begin(); it != _connections.end();) {
            // The flag is set as the thread's last step, so this join hardly waits.
            if (*it->done) {
                it->thread.join();
                it = _connections.erase(it);
            } else {
                ++it;
            }
        }
        // Shared by the thread and its list entry, so the flag lives as long as either needs it.
        auto done = std::make_shared<std::atomic<bool>>(false);
        _connections.push_back({std::thread([this, client, done] {
                                    Serve(client);
                                    *done = true;
                                }),
                                done});
    }
}

void TlsFront::Serve(int client) {
    SetTimeouts(client, 10);
    SSL* ssl = SSL_new(_ctx);
    int backend = -1;
    if (ssl && SSL_set_fd(ssl, client) == 1 && SSL_accept(ssl) == 1) {
        // The request line, then everything as it comes, both ways.
        std::string head;
        char buf[16384];
        while (head.find("\r\n") == std::string::npos && head.size() < kMaxRequestLine) {
            int n = SSL_read(ssl, buf, sizeof buf);
            if (n <= 0) break;
            head.append(buf, static_cast<size_t>(n));
        }
        size_t eol = head.find("\r\n");
        // Without a complete request line there is no backend, and the connection is simply
        // closed.
        backend = eol == std::string::npos ? -1 : ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(_backendPort));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (backend >= 0 && ::connect(backend, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            SetTimeouts(backend, 10);
            // What was read beyond the first line, line end included, goes on unchanged.
            const std::string first = RewriteRequestLine(head.substr(0, eol)) + head.substr(eol);
            bool open = WriteAll(backend, first.data(), first.size());
            while (open && !_stop) {
                pollfd p[2] = {{client, POLLIN, 0}, {backend, POLLIN, 0}};
                // Bytes OpenSSL has already decrypted do not show up in poll, so waiting is
                // skipped while some are pending. The backend's revents then stay 0, and its turn
                // comes in a later round.
                if (SSL_pending(ssl) == 0 && ::poll(p, 2, 200) <= 0) continue;
                if (SSL_pending(ssl) > 0 || (p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
                    int n = SSL_read(ssl, buf, sizeof buf);
                    if (n <= 0 || !WriteAll(backend, buf, static_cast<size_t>(n))) open = false;
                }
                if (open && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) {
                    ssize_t n = ::recv(backend, buf, sizeof buf, 0);
                    if (n <= 0 || !SslWriteAll(ssl, buf, static_cast<size_t>(n))) open = false;
                }
            }
        }
        SSL_shutdown(ssl);
    }
    ERR_clear_error();
    if (ssl) SSL_free(ssl);
    if (backend >= 0) ::close(backend);
    ::close(client);
}

// The accepting thread is joined first, so no connection can be added afterwards. The list is
// swapped out under the lock and joined outside it, and the listening socket is closed once
// nothing polls it.
void TlsFront::Stop() {
    _stop = true;
    if (_acceptor.joinable()) _acceptor.join();
    std::list<Connection> connections;
    {
        std::lock_guard lock(_mutex);
        connections.swap(_connections);
    }
    for (auto& c : connections)
        if (c.thread.joinable()) c.thread.join();
    if (_listen >= 0) ::close(_listen);
    _listen = -1;
}

}  // namespace promo_server
