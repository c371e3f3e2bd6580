/*
 * Fetches web addresses and data-folder files on a worker thread, through a libcurl loaded at run
 * time, and delivers the answers on the main thread. CurlWebClient::Get checks the address and
 * queues a Transfer; Run drives the transfers and offers each finished one to FollowRedirect, then
 * to Complete unless it goes round again. Answers and refusals travel through PostFinish to
 * Finish, while the client's destructor finishes what is still pending directly. The queue and the
 * stop flag are shared under Impl's mutex; active transfers belong to the worker until it is
 * joined.
 */
#include "engine/platform/web.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <optional>
#include <thread>
#include <type_traits>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/data/paths.h"
#include "engine/platform/services.h"
#include "engine/platform/text_checks.h"

namespace engine {
namespace {

const WebResult& NotDone() {
    static const WebResult r{0, "not done yet", ""};
    return r;
}

// For log lines: the query may carry keys or tokens, so it is left out.
std::string UrlForLog(std::string_view url) { return LogSafe(url.substr(0, url.find_first_of("?#"))); }

// libcurl is opened on the first web request or address check, not at every start: with it
// come some two dozen libraries (TLS, Kerberos, LDAP, SSH ...) that take milliseconds to map
// and set up, and a start that draws the menu needs none of them.
constexpr const char* kCurlLibrary = "libcurl.so.4";

// The types come from curl's header, but decltype does not call the functions, so the program
// needs no link to libcurl. Pointers may be null while loaded is false: look at loaded first.
struct CurlApi {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    // Variadic, so nothing converts its arguments: number options need a long (0L, not 0) and the
    // _LARGE ones a curl_off_t.
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_free) free = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_set) url_set = nullptr;
    decltype(&curl_url_get) url_get = nullptr;
    decltype(&curl_url_cleanup) url_cleanup = nullptr;
    bool loaded = false;
    std::string problem;  // why it is not loaded
};

const CurlApi& Curl() {
    // Runs once, even when several threads arrive together. A failed load is kept too, so it is
    // logged once and not retried.
    static const CurlApi api = [] {
        CurlApi a;
        // RTLD_NOW makes unresolved functions fail here instead of at a later call, and RTLD_LOCAL
        // keeps curl's symbols out of other libraries' lookups. The handle stays open because the
        // pointers taken below need the library mapped.
        void* lib = dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            a.problem = std::string("the web library ") + kCurlLibrary + " cannot be loaded (" + (why ? why : "?") + ")";
            Log::Error("Web: ", a.problem, "; nothing is fetched from the network");
            return a;
        }
        bool all = true;
        auto take = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            if (!fn) all = false;
        };
        take(a.global_init, "curl_global_init");
        take(a.easy_init, "curl_easy_init");
        take(a.easy_setopt, "curl_easy_setopt");
        take(a.easy_getinfo, "curl_easy_getinfo");
        take(a.easy_strerror, "curl_easy_strerror");
        take(a.easy_cleanup, "curl_easy_cleanup");
        take(a.free, "curl_free");
        take(a.multi_init, "curl_multi_init");
        take(a.multi_add_handle, "curl_multi_add_handle");
        take(a.multi_remove_handle, "curl_multi_remove_handle");
        take(a.multi_perform, "curl_multi_perform");
        take(a.multi_info_read, "curl_multi_info_read");
        take(a.multi_poll, "curl_multi_poll");
        take(a.multi_wakeup, "curl_multi_wakeup");
        take(a.multi_cleanup, "curl_multi_cleanup");
        take(a.url, "curl_url");
        take(a.url_set, "curl_url_set");
        take(a.url_get, "curl_url_get");
        take(a.url_cleanup, "curl_url_cleanup");
        if (!all) {
            a.problem = std::string("the web library ") + kCurlLibrary + " lacks functions this game uses";
            Log::Error("Web: ", a.problem, "; nothing is fetched from the network");
            return a;
        }
        a.loaded = true;
        a.global_init(CURL_GLOBAL_DEFAULT);
        return a;
    }();
    return api;
}

struct ParsedUrl {
    std::string scheme;
    std::string host;
    std::string port;
    std::string path;  // percent-decoded
};

std::optional<ParsedUrl> ParseUrl(const std::string& url, std::string& error) {
    if (!Curl().loaded) {
        error = Curl().problem;
        return std::nullopt;
    }
    CURLU* u = Curl().url();
    if (!u) {
        error = "out of memory";
        return std::nullopt;
    }
    std::optional<ParsedUrl> out;
    // With no flags the parser neither guesses a missing scheme nor accepts one it does not
    // support: "example.com/a" is an error here, not http.
    if (Curl().url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        error = "not a valid URL";
    } else {
        ParsedUrl p;
        char* part = nullptr;
        if (Curl().url_get(u, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) p.scheme = part;
        Curl().free(part);
        part = nullptr;
        if (Curl().url_get(u, CURLUPART_HOST, &part, 0) == CURLUE_OK) p.host = part;
        Curl().free(part);
        part = nullptr;
        if (Curl().url_get(u, CURLUPART_PORT, &part, CURLU_DEFAULT_PORT) == CURLUE_OK) p.port = part;
        Curl().free(part);
        part = nullptr;
        if (Curl().url_get(u, CURLUPART_PATH, &part, CURLU_URLDECODE) == CURLUE_OK) p.path = part;
        Curl().free(part);
        out = std::move(p);
    }
    Curl().url_cleanup(u);
    return out;
}

// file:// reads serve cached downloads: anything outside the data folder (after symbolic
// links are followed) is refused, whatever a server answer or a stored path says.
std::string FileRefusal(const ParsedUrl& p) {
    if (!p.host.empty() && p.host != "localhost") return "file URLs name no other host";
    const std::filesystem::path& data = Paths::DataDir();
    if (data.empty()) return "there is no data folder to read from";
    std::error_code ec;
    std::filesystem::path root = std::filesystem::weakly_canonical(data, ec);
    if (ec) return "the data folder cannot be resolved";
    std::filesystem::path target = std::filesystem::weakly_canonical(p.path, ec);
    if (ec) return "the path cannot be resolved";
    // Compared folder by folder, not as text. With the root /data/game, /data/game2/x differs at
    // "game2" and is refused, while /data/game/a matches the whole root with "a" left over and
    // passes. The root itself leaves nothing over and is refused.
    auto [rootEnd, targetIt] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    if (rootEnd != root.end() || targetIt == target.end()) return "only files in the data folder may be read";
    return {};
}

}  // namespace

const WebResult& WebRequest::Result() const { return Done() ? _result : NotDone(); }

// The first result stays. The check and the store are separate steps, so calls must not race:
// PostFinish's task and the client's destructor both make them on the main thread.
void WebClient::Finish(WebRequest& request, WebResult result) {
    if (request.Done()) return;
    request._result = std::move(result);
    // Set last, with release order, so a thread that sees the flag with acquire order also sees
    // the whole result.
    request._done.store(true, std::memory_order_release);
}

void WebClient::PostFinish(std::shared_ptr<WebRequest> request, WebResult result) {
    // The task holds a share of the request, so it can be finished even if the caller let go of
    // it. The warning comes before Finish, which takes the error text away.
    PostToMainThread([request = std::move(request), result = std::move(result)]() mutable {
        if (!result.Ok())
            Log::Warning("Web request ", UrlForLog(request->Url()), " failed: ", result.error);
        Finish(*request, std::move(result));
    });
}

// --- libcurl ----------------------------------------------------------------------------

namespace {
// One request on its way through curl. Curl keeps raw pointers to this object and its error
// buffer, so it must not change address: only the unique_ptr holding it moves from queued to
// active.
struct Transfer {
    std::shared_ptr<WebRequest> request;
    WebOptions options;
    CURL* easy = nullptr;
    std::string body;
    bool tooLarge = false;
    bool isFile = false;
    std::string currentUrl;     // where the transfer now goes (after redirects)
    int redirects = 0;
    std::string redirectError;  // a redirect that was refused
    char error[CURL_ERROR_SIZE] = {};

    // Members are destroyed after this body, so the handle goes while the buffers it points to
    // still exist.
    ~Transfer() {
        if (easy) Curl().easy_cleanup(easy);
    }
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // Counts the bytes actually delivered, so it also stops answers that declare no length. With a
    // limit of 10 and 8 held, 2 more are kept but 3 end the transfer.
    if (t->body.size() + n > t->options.maxBodyBytes) {
        t->tooLarge = true;
        return 0;  // curl stops the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

// A non-zero return makes curl abort the transfer, and Complete then reports it as cancelled.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->request->CancelRequested() ? 1 : 0;
}

// Adds the request's own authority to the store curl built from its bundle, so the system's
// certificates stay trusted as well.
CURLcode AddExtraCa(CURL*, void* sslctx, void* user) {
    auto* t = static_cast<Transfer*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslctx));
    if (!store || X509_STORE_load_locations(store, t->options.extraCaFile.c_str(), nullptr) != 1) {
        ERR_clear_error();
        return CURLE_SSL_CACERT_BADFILE;
    }
    return CURLE_OK;
}

std::string ToLower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Curl takes 0 as its own default, which for the total time is no limit. A tiny positive time is
// therefore raised to 1: 0.0004 s would otherwise become 0, while 1.5 s gives 1500.
long Millis(double seconds) { return seconds > 0 ? std::max(1L, static_cast<long>(seconds * 1000)) : 0; }
}  // namespace

// What the client and its worker share, on the heap so its address holds for the thread's life.
// The worker sleeps on wake while nothing is active and in curl's poll while transfers run, so
// whoever queues work or stops it must signal both.
struct CurlWebClient::Impl {
    Config config;
    CURLM* multi = nullptr;
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::unique_ptr<Transfer>> queued;  // guarded by mutex
    bool stop = false;                               // guarded by mutex
    std::vector<std::unique_ptr<Transfer>> active;   // the worker's own
    std::thread worker;

    void Run();
    void Complete(Transfer& t, CURLcode code);
    bool FollowRedirect(Transfer& t, CURLcode code);
    CURL* MakeEasy(Transfer& t);
};

// Runs on the thread that called Get, before the transfer is queued. The request and options must
// already be filled in, and t must outlive the handle. Null when curl gives none.
CURL* CurlWebClient::Impl::MakeEasy(Transfer& t) {
    CURL* e = Curl().easy_init();
    if (!e) return nullptr;
    Curl().easy_setopt(e, CURLOPT_URL, t.request->Url().c_str());
    Curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Redirects are followed by hand (FollowRedirect), so each one can be checked first.
    Curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    Curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!config.caFile.empty()) Curl().easy_setopt(e, CURLOPT_CAINFO, config.caFile.c_str());
    if (!t.options.extraCaFile.empty()) {
        // A shared cached store must not learn this request's authority.
        Curl().easy_setopt(e, CURLOPT_CA_CACHE_TIMEOUT, 0L);
        Curl().easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &AddExtraCa);
        Curl().easy_setopt(e, CURLOPT_SSL_CTX_DATA, &t);
    }
    Curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Millis(t.options.connectTimeoutSeconds));
    Curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, Millis(t.options.totalTimeoutSeconds));
    Curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.options.maxBodyBytes));
    Curl().easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    Curl().easy_setopt(e, CURLOPT_USERAGENT, config.userAgent.c_str());
    // Without this curl may use signals for timeouts, and those act on the whole process, not just
    // this thread.
    Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
    Curl().easy_setopt(e, CURLOPT_WRITEDATA, &t);
    Curl().easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Progress);
    Curl().easy_setopt(e, CURLOPT_XFERINFODATA, &t);
    Curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
    Curl().easy_setopt(e, CURLOPT_PRIVATE, &t);
    return e;
}

// Several causes can hold at once, so the order of the tests matters: a refused redirect arrives
// with CURLE_OK, and an oversized body as a mere write error.
void CurlWebClient::Impl::Complete(Transfer& t, CURLcode code) {
    WebResult r;
    if (!t.isFile) Curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    if (!t.redirectError.empty()) {
        r.error = t.redirectError;
    } else if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = "the body is larger than " + std::to_string(t.options.maxBodyBytes) + " bytes";
    } else if (t.request->CancelRequested()) {
        r.error = "cancelled";
    } else if (code != CURLE_OK) {
        r.error = t.error[0] ? std::string(t.error) : std::string(Curl().easy_strerror(code));
    } else if (!t.isFile && (r.status < 200 || r.status > 299)) {
        r.error = "HTTP status " + std::to_string(r.status);
    }
    // A complete HTTP answer keeps its body even when the status is an error, so a 404 page
    // arrives beside "HTTP status 404". A broken transfer or a refused redirect delivers no body.
    if (r.error.empty() || (code == CURLE_OK && !t.isFile && t.redirectError.empty())) r.body = std::move(t.body);
    PostFinish(t.request, std::move(r));
}

// A 3xx answer with a Location: true when the transfer was pointed at it (to be run again).
// Only the same host is followed, and https never goes down to http; anything else ends the
// request with an error (the body of the redirect is not the answer).
bool CurlWebClient::Impl::FollowRedirect(Transfer& t, CURLcode code) {
    if (code != CURLE_OK || t.isFile || t.tooLarge) return false;
    long status = 0;
    Curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 300 || status > 399) return false;
    char* location = nullptr;
    // Curl gives the target as a full address, with a relative one such as /b already resolved. A
    // 3xx without a target, such as 304, goes on to Complete as a status error.
    if (Curl().easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location) return false;
    std::string error;
    std::optional<ParsedUrl> from = ParseUrl(t.currentUrl, error);
    std::optional<ParsedUrl> to = ParseUrl(location, error);
    if (!from || !to) {
        t.redirectError = "a redirect to an invalid address";
    } else if (to->scheme != "http" && to->scheme != "https") {
        t.redirectError = "a redirect to scheme '" + to->scheme + "' refused";
    } else if (ToLower(to->host) != ToLower(from->host)) {
        t.redirectError = "a redirect to another host (" + LogSafe(to->host) + ") refused";
    } else if (from->scheme == "https" && to->scheme != "https") {
        t.redirectError = "a redirect from https to http refused";
    } else if (++t.redirects > 5) {
        // The counter grows before the comparison, so five redirects are followed and the sixth is
        // refused.
        t.redirectError = "too many redirects";
    }
    if (!t.redirectError.empty()) return false;
    t.currentUrl = location;  // copied before the handle is touched again
    Curl().easy_setopt(t.easy, CURLOPT_URL, t.currentUrl.c_str());
    // Otherwise the redirect's own body would stand before the real answer and count towards its
    // size limit.
    t.body.clear();
    return true;
}

void CurlWebClient::Impl::Run() {
    while (true) {
        std::vector<std::unique_ptr<Transfer>> fresh;
        {
            std::unique_lock lock(mutex);
            // Sleeps only when idle: blocking here with transfers active would stall them.
            if (active.empty()) wake.wait(lock, [&] { return stop || !queued.empty(); });
            // Leaves before taking the queue, so what is unfinished at exit sits in queued or
            // active, where the destructor looks.
            if (stop) return;
            fresh.swap(queued);
        }
        for (auto& t : fresh) {
            if (t->request->CancelRequested()) {
                PostFinish(t->request, WebResult{0, "cancelled", ""});
                continue;
            }
            if (Curl().multi_add_handle(multi, t->easy) != CURLM_OK) {
                PostFinish(t->request, WebResult{0, "the transfer could not be started", ""});
                continue;
            }
            active.push_back(std::move(t));
        }
        int running = 0;
        Curl().multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* m = Curl().multi_info_read(multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            // Copied first, because the message is no longer valid once its handle is removed.
            CURL* easy = m->easy_handle;
            CURLcode code = m->data.result;
            auto it = std::find_if(active.begin(), active.end(),
                                   [easy](const auto& t) { return t->easy == easy; });
            Curl().multi_remove_handle(multi, easy);
            if (it == active.end()) continue;
            // Adding the handle again starts it at the new address. If that fails, the request is
            // completed rather than left pending.
            if (FollowRedirect(**it, code) && Curl().multi_add_handle(multi, easy) == CURLM_OK) continue;
            Complete(**it, code);
            active.erase(it);
        }
        // Wakes for network activity, multi_wakeup or after 250 ms at the latest, so a quiet
        // connection still gets its turn in multi_perform.
        if (!active.empty()) Curl().multi_poll(multi, nullptr, 0, 250, nullptr);
    }
}

CurlWebClient::CurlWebClient() : CurlWebClient(Config{}) {}

CurlWebClient::CurlWebClient(Config config) : _impl(std::make_unique<Impl>()) {
    _impl->config = std::move(config);
    // Without the library every request ends at once with the reason (ParseUrl): no worker.
    if (!Curl().loaded) return;
    _impl->multi = Curl().multi_init();
    _impl->worker = std::thread([impl = _impl.get()] { impl->Run(); });
}

CurlWebClient::~CurlWebClient() {
    if (!_impl->worker.joinable()) return;
    {
        std::lock_guard lock(_impl->mutex);
        // Set under the lock, so a worker between testing the flag and falling asleep cannot miss
        // it.
        _impl->stop = true;
    }
    _impl->wake.notify_all();
    Curl().multi_wakeup(_impl->multi);
    _impl->worker.join();
    // Whoever still waits learns at once that nothing will come (this runs on the thread
    // that replaced or shut down the client, the main thread).
    for (auto& t : _impl->active) {
        Curl().multi_remove_handle(_impl->multi, t->easy);
        Finish(*t->request, WebResult{0, "cancelled", ""});
    }
    for (auto& t : _impl->queued) Finish(*t->request, WebResult{0, "cancelled", ""});
    // Frees the easy handles, already removed above, before the multi handle is cleaned up.
    _impl->active.clear();
    _impl->queued.clear();
    Curl().multi_cleanup(_impl->multi);
}

// The caller gets a request back even for a refused address; the reason arrives through
// PostFinish, just like a transfer's failure.
std::shared_ptr<WebRequest> CurlWebClient::Get(const std::string& url, const WebOptions& options) {
    auto request = std::make_shared<WebRequest>(url);
    std::string error;
    std::optional<ParsedUrl> parsed;
    // Curl reads a C string and would stop at the NUL, so it would check and fetch a shorter
    // address than the one given.
    if (url.find('\0') != std::string::npos) error = "not a valid URL";
    else parsed = ParseUrl(url, error);
    if (parsed) {
        if (parsed->scheme == "file") error = FileRefusal(*parsed);
        else if (parsed->scheme != "http" && parsed->scheme != "https")
            error = "scheme '" + parsed->scheme + "' is not allowed";
    }
    auto t = std::make_unique<Transfer>();
    t->request = request;
    t->options = options;
    t->isFile = parsed && parsed->scheme == "file";
    t->currentUrl = url;
    if (error.empty()) {
        t->easy = _impl->MakeEasy(*t);
        if (!t->easy) error = "the transfer could not be set up";
    }
    if (!error.empty()) {
        PostFinish(request, WebResult{0, error, ""});
        return request;
    }
    {
        std::lock_guard lock(_impl->mutex);
        _impl->queued.push_back(std::move(t));
    }
    // Both signals follow the push, so a woken worker finds the transfer. Curl remembers a wakeup
    // sent just before a poll begins, so that one is not lost.
    _impl->wake.notify_all();
    Curl().multi_wakeup(_impl->multi);
    return request;
}

// Judges the host by its spelling and looks up no names. A URL that cannot be parsed gives false.
bool IsLoopbackUrl(std::string_view url) {
    std::string error;
    std::optional<ParsedUrl> p = ParseUrl(std::string(url), error);
    if (!p) return false;
    std::string host = ToLower(p->host);
    if (host == "localhost" || host == "[::1]" || host == "::1") return true;
    // 127.0.0.0/8, written as a dotted quad.
    if (host.rfind("127.", 0) != 0) return false;
    int dots = 0;
    for (char c : host) {
        if (c == '.') ++dots;
        else if (c < '0' || c > '9') return false;
    }
    return dots == 3;
}

// --- the fake and the shorthands ----------------------------------------------------------

void FakeWebClient::Answer(const std::string& url, WebResult result) { _answers[url] = std::move(result); }

std::shared_ptr<WebRequest> FakeWebClient::Get(const std::string& url, const WebOptions& options) {
    requests.push_back({url, options});
    auto request = std::make_shared<WebRequest>(url);
    auto it = _answers.find(url);
    // Answers through PostFinish as the real client does. The stored result is copied, so it
    // serves repeated requests; a URL without one gets a 404 with an error.
    PostFinish(request, it != _answers.end() ? it->second : WebResult{404, "no answer for " + url, ""});
    return request;
}

std::shared_ptr<WebRequest> Web::Get(const std::string& url, const WebOptions& options) {
    return Services::WebClient().Get(url, options);
}

Until Web::Wait(std::shared_ptr<WebRequest> request) {
    // A null request counts as done, so waiting on it does not hang. The condition holds a share
    // of the request, which keeps it alive during the wait.
    return Until{[request = std::move(request)] { return !request || request->Done(); }};
}

}  // namespace engine
