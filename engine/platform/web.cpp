/*
 * Runs GET requests on one libcurl worker thread and delivers each result on the main thread. Get
 * checks the URL, configures a Transfer and queues it. The worker moves queued transfers into its
 * active list, drives them through one multi handle, and either restarts a finished one at a
 * checked redirect or turns it into a WebResult. The mutex guards just the queue and the stop
 * flag; the active list is the worker's until that thread is joined. Failures found before a
 * transfer starts travel the same way back as real results, so callers have one path to handle.
 */
#include "engine/platform/web.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <optional>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/data/paths.h"
#include "engine/platform/services.h"
#include "engine/platform/text_checks.h"

namespace engine {
namespace {

// A static object, so the reference stays valid after the call. Its error text makes Ok() false:
// reading too early looks like a failure, not like an empty success.
const WebResult& NotDone() {
    static const WebResult r{0, "not done yet", ""};
    return r;
}

// For log lines: the query may carry keys or tokens, so it is left out.
std::string UrlForLog(std::string_view url) { return LogSafe(url.substr(0, url.find_first_of("?#"))); }

struct ParsedUrl {
    std::string scheme;
    std::string host;
    std::string port;
    std::string path;  // percent-decoded
};

// Fails on a URL without a scheme, since no flag lets curl guess one. Parts the URL lacks stay
// empty strings in the result; error is set only when nothing is returned.
std::optional<ParsedUrl> ParseUrl(const std::string& url, std::string& error) {
    CURLU* u = curl_url();
    if (!u) {
        error = "out of memory";
        return std::nullopt;
    }
    std::optional<ParsedUrl> out;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        error = "not a valid URL";
    } else {
        ParsedUrl p;
        char* part = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) p.scheme = part;
        curl_free(part);
        // Reset after each free, so a lookup that yields nothing cannot lead to the previous
        // string being freed twice.
        part = nullptr;
        if (curl_url_get(u, CURLUPART_HOST, &part, 0) == CURLUE_OK) p.host = part;
        curl_free(part);
        part = nullptr;
        // The flag fills in the scheme's port when the URL names none: an https URL gives "443".
        if (curl_url_get(u, CURLUPART_PORT, &part, CURLU_DEFAULT_PORT) == CURLUE_OK) p.port = part;
        curl_free(part);
        part = nullptr;
        if (curl_url_get(u, CURLUPART_PATH, &part, CURLU_URLDECODE) == CURLUE_OK) p.path = part;
        curl_free(part);
        out = std::move(p);
    }
    curl_url_cleanup(u);
    return out;
}

// file:// reads serve cached downloads: anything outside the data folder (after symbolic
// links are followed) is refused, whatever a server answer or a stored path says.
std::string FileRefusal(const ParsedUrl& p) {
    if (!p.host.empty() && p.host != "localhost") return "file URLs name no other host";
    const std::filesystem::path& data = Paths::DataDir();
    if (data.empty()) return "there is no data folder to read from";
    std::error_code ec;
    // Both sides are resolved, because a data folder that is itself reached through a link would
    // otherwise never match its own files. The error_code overloads turn a file system failure
    // into a refusal instead of an exception.
    std::filesystem::path root = std::filesystem::weakly_canonical(data, ec);
    if (ec) return "the data folder cannot be resolved";
    std::filesystem::path target = std::filesystem::weakly_canonical(p.path, ec);
    if (ec) return "the path cannot be resolved";
    // Compares whole path components, not characters. With root /data/app, the target /data/app2/x
    // differs at "app2" and is refused, though it begins with the same text. The root must be used
    // up and the target must have something left, so the folder itself is refused too.
    auto [rootEnd, targetIt] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    if (rootEnd != root.end() || targetIt == target.end()) return "only files in the data folder may be read";
    return {};
}

// Shared by all clients, so replacing a client does not initialise curl again.
std::once_flag gCurlInit;

}  // namespace

const WebResult& WebRequest::Result() const { return Done() ? _result : NotDone(); }

void WebClient::Finish(WebRequest& request, WebResult result) {
    if (request.Done()) return;
    // The result is written before the release store, which pairs with the acquire load in Done: a
    // thread that sees true also sees the complete result. The early return keeps references
    // handed out by Result unchanged.
    request._result = std::move(result);
    request._done.store(true, std::memory_order_release);
}

void WebClient::PostFinish(std::shared_ptr<WebRequest> request, WebResult result) {
    // The captured pointer keeps the request alive until the callback runs, even if the caller has
    // dropped it. The lambda is mutable so the result can be moved on, and that has to come after
    // the log line has read its error.
    PostToMainThread([request = std::move(request), result = std::move(result)]() mutable {
        if (!result.Ok())
            Log::Warning("Web request ", UrlForLog(request->Url()), " failed: ", result.error);
        Finish(*request, std::move(result));
    });
}

// --- libcurl ----------------------------------------------------------------------------

namespace {
// One request in flight. curl holds raw pointers to this object and to its error buffer, so it
// must keep its address: the lists hold unique_ptrs and only those are moved.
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

    ~Transfer() {
        // The handle must be out of the multi handle by now; Run and the client's destructor see
        // to that before they drop a transfer.
        if (easy) curl_easy_cleanup(easy);
    }
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // A chunk that would pass the limit is dropped whole: with a limit of 100 and 90 bytes stored,
    // 20 more are refused, while 10 more still fit. The flag lets Complete name the size instead
    // of curl's plain write error.
    if (t->body.size() + n > t->options.maxBodyBytes) {
        t->tooLarge = true;
        return 0;  // curl stops the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A non-zero return makes curl abort the transfer. This runs on the worker, so a Cancel from
    // another thread takes effect at the next progress call, not at once.
    return static_cast<Transfer*>(user)->request->CancelRequested() ? 1 : 0;
}

// Adds the request's own authority to the store curl built from its bundle, so the system's
// certificates stay trusted as well.
CURLcode AddExtraCa(CURL*, void* sslctx, void* user) {
    auto* t = static_cast<Transfer*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslctx));
    if (!store || X509_STORE_load_locations(store, t->options.extraCaFile.c_str(), nullptr) != 1) {
        // OpenSSL's error queue belongs to the thread, and this thread drives the other transfers
        // too; a leftover entry could be taken for an error of one of them.
        ERR_clear_error();
        return CURLE_SSL_CACERT_BADFILE;
    }
    return CURLE_OK;
}

std::string ToLower(std::string s) {
    // std::tolower is undefined for negative values, which a plain char may hold; hence the detour
    // through unsigned char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Keeps tiny timeouts from becoming 0, which curl reads as no limit, or as its default for
// connecting: 0.0004 s gives 1 ms, 1.5 s gives 1500. Zero and negative input pass 0 on purpose.
long Millis(double seconds) { return seconds > 0 ? std::max(1L, static_cast<long>(seconds * 1000)) : 0; }
}  // namespace

// State shared by the client and its worker. config and multi are set before the thread starts;
// after that other threads may only wake the multi handle, which curl permits, until the worker is
// joined.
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

// Runs on the caller's thread before the transfer is queued, so the worker cannot see a
// half-configured handle. The options stay in force across redirects, where only the URL is
// replaced. Returns null if curl has no handle to give.
CURL* CurlWebClient::Impl::MakeEasy(Transfer& t) {
    CURL* e = curl_easy_init();
    if (!e) return nullptr;
    curl_easy_setopt(e, CURLOPT_URL, t.request->Url().c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Redirects are followed by hand (FollowRedirect), so each one can be checked first.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // The first option checks the certificate chain, the second that the certificate names the
    // requested host; both are needed.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!config.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, config.caFile.c_str());
    if (!t.options.extraCaFile.empty()) {
        // A shared cached store must not learn this request's authority.
        curl_easy_setopt(e, CURLOPT_CA_CACHE_TIMEOUT, 0L);
        curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &AddExtraCa);
        curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, &t);
    }
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Millis(t.options.connectTimeoutSeconds));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Millis(t.options.totalTimeoutSeconds));
    // Lets curl give up early when the server announces a size above the limit. WriteBody still
    // counts the bytes, for answers that announce none.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.options.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_USERAGENT, config.userAgent.c_str());
    // Keeps curl from using signals for timeouts, which do not mix with a multi-threaded program.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    // Progress callbacks are off by default; without this line Cancel could not stop a running
    // transfer.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    return e;
}

void CurlWebClient::Impl::Complete(Transfer& t, CURLcode code) {
    WebResult r;
    if (!t.isFile) curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    // The specific causes come before curl's code: an oversized body and a cancel both reach curl
    // as a callback failure, whose text would hide the real reason. The HTTP status is judged
    // last, once the transfer itself is known to have worked.
    if (!t.redirectError.empty()) {
        r.error = t.redirectError;
    } else if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = "the body is larger than " + std::to_string(t.options.maxBodyBytes) + " bytes";
    } else if (t.request->CancelRequested()) {
        r.error = "cancelled";
    } else if (code != CURLE_OK) {
        r.error = t.error[0] ? std::string(t.error) : std::string(curl_easy_strerror(code));
    } else if (!t.isFile && (r.status < 200 || r.status > 299)) {
        r.error = "HTTP status " + std::to_string(r.status);
    }
    // An HTTP error keeps its body: a 404 has an error text, but its code is CURLE_OK. A transfer
    // that broke off loses its partial body, and so does a refused redirect.
    if (r.error.empty() || (code == CURLE_OK && !t.isFile && t.redirectError.empty())) r.body = std::move(t.body);
    PostFinish(t.request, std::move(r));
}

// A 3xx answer with a Location: true when the transfer was pointed at it (to be run again).
// Only the same host is followed, and https never goes down to http; anything else ends the
// request with an error (the body of the redirect is not the answer).
bool CurlWebClient::Impl::FollowRedirect(Transfer& t, CURLcode code) {
    if (code != CURLE_OK || t.isFile || t.tooLarge) return false;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 300 || status > 399) return false;
    char* location = nullptr;
    // curl resolves a relative Location first, so the address is complete and can be parsed alone.
    // A 3xx without one, such as 304, returns false with no redirectError, and Complete reports
    // its status.
    if (curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location) return false;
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
        // The counter rises only for targets that passed the checks above. The fifth redirect
        // makes 5 and goes on; the sixth makes 6 and ends here.
        t.redirectError = "too many redirects";
    }
    if (!t.redirectError.empty()) return false;
    t.currentUrl = location;  // copied before the handle is touched again
    curl_easy_setopt(t.easy, CURLOPT_URL, t.currentUrl.c_str());
    // Otherwise the redirect's own text would stand in front of the final answer and count towards
    // its size limit.
    t.body.clear();
    return true;
}

// Each round takes over new transfers, lets curl work, collects what has finished and then waits
// for more activity.
void CurlWebClient::Impl::Run() {
    while (true) {
        std::vector<std::unique_ptr<Transfer>> fresh;
        {
            std::unique_lock lock(mutex);
            // Sleeps here only when nothing is in flight; with active transfers the waiting is
            // done in curl_multi_poll below.
            if (active.empty()) wake.wait(lock, [&] { return stop || !queued.empty(); });
            // Leaves the active transfers in place; the destructor finishes them after the join.
            if (stop) return;
            // Swapping keeps the lock short: curl calls and result posting happen outside it, so
            // Get is not held up by them.
            fresh.swap(queued);
        }
        for (auto& t : fresh) {
            if (t->request->CancelRequested()) {
                PostFinish(t->request, WebResult{0, "cancelled", ""});
                continue;
            }
            if (curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
                // The transfer stays in fresh and is destroyed with it, along with its easy
                // handle.
                PostFinish(t->request, WebResult{0, "the transfer could not be started", ""});
                continue;
            }
            active.push_back(std::move(t));
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            // Both values are copied now, because the message is no longer valid once the handle
            // is removed.
            CURL* easy = m->easy_handle;
            CURLcode code = m->data.result;
            auto it = std::find_if(active.begin(), active.end(),
                                   [easy](const auto& t) { return t->easy == easy; });
            curl_multi_remove_handle(multi, easy);
            if (it == active.end()) continue;
            // Removing and adding the handle again is what restarts it. If adding fails, Complete
            // runs after all and reports the 3xx status as an error.
            if (FollowRedirect(**it, code) && curl_multi_add_handle(multi, easy) == CURLM_OK) continue;
            Complete(**it, code);
            active.erase(it);
        }
        // Waits at most 250 ms, less when a socket is ready or curl_multi_wakeup is called.
        if (!active.empty()) curl_multi_poll(multi, nullptr, 0, 250, nullptr);
    }
}

CurlWebClient::CurlWebClient() : CurlWebClient(Config{}) {}

CurlWebClient::CurlWebClient(Config config) : _impl(std::make_unique<Impl>()) {
    std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    _impl->config = std::move(config);
    _impl->multi = curl_multi_init();
    // Started last, since Run uses the multi handle at once. The raw pointer stays good because
    // the destructor joins the thread before _impl goes away.
    _impl->worker = std::thread([impl = _impl.get()] { impl->Run(); });
}

CurlWebClient::~CurlWebClient() {
    {
        std::lock_guard lock(_impl->mutex);
        // Set under the lock, so the worker cannot miss it between testing its condition and
        // falling asleep.
        _impl->stop = true;
    }
    // The worker may be asleep in either of two places, so both are woken: the condition variable
    // when idle, curl's poll when transfers run. Get does the same.
    _impl->wake.notify_all();
    curl_multi_wakeup(_impl->multi);
    _impl->worker.join();
    // Whoever still waits learns at once that nothing will come (this runs on the thread
    // that replaced or shut down the client, the main thread).
    for (auto& t : _impl->active) {
        curl_multi_remove_handle(_impl->multi, t->easy);
        Finish(*t->request, WebResult{0, "cancelled", ""});
    }
    // These were never added to the multi handle, so there is nothing to remove.
    for (auto& t : _impl->queued) Finish(*t->request, WebResult{0, "cancelled", ""});
    // The easy handles are freed before the multi handle is.
    _impl->active.clear();
    _impl->queued.clear();
    curl_multi_cleanup(_impl->multi);
}

std::shared_ptr<WebRequest> CurlWebClient::Get(const std::string& url, const WebOptions& options) {
    auto request = std::make_shared<WebRequest>(url);
    std::string error;
    std::optional<ParsedUrl> parsed;
    // c_str() would end at the null character, so the text checked would be shorter than the URL
    // given.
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
        // The handle stores the Transfer's address; moving the unique_ptr into the queue later
        // does not change it.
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
    _impl->wake.notify_all();
    curl_multi_wakeup(_impl->multi);
    return request;
}

// Judges the text of the host only and looks up no name, so another name for this machine gives
// false, as does a URL that cannot be parsed.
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
    // Recorded before the lookup, so requests without a prepared answer show up too. The answer is
    // copied from the table and can be given again.
    requests.push_back({url, options});
    auto request = std::make_shared<WebRequest>(url);
    auto it = _answers.find(url);
    PostFinish(request, it != _answers.end() ? it->second : WebResult{404, "no answer for " + url, ""});
    return request;
}

std::shared_ptr<WebRequest> Web::Get(const std::string& url, const WebOptions& options) {
    // Looks the client up on every call, so a replaced client serves the next request.
    return Services::WebClient().Get(url, options);
}

Until Web::Wait(std::shared_ptr<WebRequest> request) {
    // The predicate owns a reference, so the request lives as long as something waits on it.
    return Until{[request = std::move(request)] { return !request || request->Done(); }};
}

}  // namespace engine
