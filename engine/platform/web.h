#pragma once
// Web requests: a GET on a worker thread, awaited by a routine.
//
//   engine::Routine LoadAnswer() {
//       auto req = engine::Web::Get(url, {.totalTimeoutSeconds = 10});
//       co_await engine::Web::Wait(req);
//       const engine::WebResult& r = req->Result();
//       if (!r.Ok()) { ...r.error...; co_return; }
//       ...r.body...
//   }
//
// Wait with Web::Wait, not with `co_await Until{[req] {...}}`: g++ 12 destroys a capturing
// lambda made inside a co_await expression twice, which here frees the request early.
// Web::Wait makes the predicate outside the coroutine.
//
// A request becomes Done on the main thread, in a later frame (its result is handed over
// through PostToMainThread), so the routine reads it without any lock. The request object is
// shared: when the component that waits is destroyed first, its routine simply ends and the
// result is dropped when it arrives; nothing calls back into the component.
//
// TLS peers are always verified. http, https and file are the only schemes; file:// reads
// only what lies inside the data folder (cached downloads); redirects are followed only to
// the same host (never from https down to http), at most five of them.

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

struct WebOptions {
    double connectTimeoutSeconds = 15;
    double totalTimeoutSeconds = 60;
    // A larger body fails the request (it is never cut short and called a success).
    size_t maxBodyBytes = 16u << 20;
    // Certificates (PEM) trusted for this request besides the client's bundle: a private
    // service's own authority. A file that cannot be read fails the request.
    std::string extraCaFile;
};

// Whether the URL's host is this machine (localhost, 127.0.0.0/8, ::1): a request to it
// needs no network.
bool IsLoopbackUrl(std::string_view url);

struct WebResult {
    long status = 0;    // the HTTP status; 0 for file:// reads and for failed transfers
    std::string error;  // empty on success; an HTTP status outside 2xx is an error too
    std::string body;   // also kept for an HTTP error status
    bool Ok() const { return error.empty(); }
};

class WebClient;

class WebRequest {
public:
    explicit WebRequest(std::string url) : _url(std::move(url)) {}
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& Url() const { return _url; }
    // True once the result has been handed to the main thread.
    bool Done() const { return _done.load(std::memory_order_acquire); }
    // The result; empty with an error text until Done.
    const WebResult& Result() const;
    // Asks the transfer to stop; it then ends with the error "cancelled". No effect once Done.
    void Cancel() { _cancel.store(true, std::memory_order_relaxed); }
    bool CancelRequested() const { return _cancel.load(std::memory_order_relaxed); }

private:
    friend class WebClient;
    std::string _url;
    WebResult _result;
    std::atomic<bool> _done{false};
    std::atomic<bool> _cancel{false};
};

class WebClient {
public:
    virtual ~WebClient() = default;
    // Starts a GET; never blocks. Call from the main thread.
    virtual std::shared_ptr<WebRequest> Get(const std::string& url, const WebOptions& options) = 0;

protected:
    // Stores the result and marks the request done (the first result wins). Call on the main
    // thread, or from a client's destructor.
    static void Finish(WebRequest& request, WebResult result);
    // Hands the result over to the main thread.
    static void PostFinish(std::shared_ptr<WebRequest> request, WebResult result);
};

// libcurl, one worker thread driving all transfers at once. Destroying the client stops the
// worker; requests still running end at once with the error "cancelled".
class CurlWebClient final : public WebClient {
public:
    struct Config {
        // A CA bundle used in place of the system's (tests point it at their own
        // certificate); empty: the system's bundle. Verification stays on either way.
        std::string caFile;
        std::string userAgent = "constructor";
    };
    CurlWebClient();
    explicit CurlWebClient(Config config);
    ~CurlWebClient() override;
    std::shared_ptr<WebRequest> Get(const std::string& url, const WebOptions& options) override;

    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

// Answers from a table; an unknown URL gets an error result. Results arrive like real ones:
// through the main-thread queue, in the next frame. Every request is recorded.
class FakeWebClient final : public WebClient {
public:
    void Answer(const std::string& url, WebResult result);
    void Answer(const std::string& url, std::string body) { Answer(url, WebResult{200, "", std::move(body)}); }
    std::shared_ptr<WebRequest> Get(const std::string& url, const WebOptions& options) override;

    struct Request {
        std::string url;
        WebOptions options;
    };
    std::vector<Request> requests;

private:
    std::unordered_map<std::string, WebResult> _answers;
};

// Shorthands for the installed client.
class Web {
public:
    static std::shared_ptr<WebRequest> Get(const std::string& url, const WebOptions& options = {});
    // co_await Web::Wait(req): resumes once req is done (a null request counts as done).
    static Until Wait(std::shared_ptr<WebRequest> request);
};

}  // namespace engine
