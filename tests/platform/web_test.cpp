/*
 * Runs the curl client against two local HTTPS servers and the fake client against its table. The
 * suite makes two self-signed certificates once; for each WebTest case both servers start anew and
 * the client is given the first certificate, so the second server is one it must reject. Tests
 * drive the runner frame by frame until the request reports that it is done. Services::Reset in
 * TearDown comes before the servers are destroyed.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <condition_variable>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/platform/services.h"
#include "engine/platform/web.h"
#include "engine/testing/test_runner.h"
#include "platform_test_util.h"

extern char** environ;

using namespace engine;
using namespace platformtest;

namespace {

// Starts a program found on the PATH, without a shell, and waits for it to end; true means exit
// code 0. args must not be empty, since its first entry is the program, and argv points into its
// strings.
bool Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A self-signed certificate for 127.0.0.1 and localhost, made with the openssl command.
bool MakeCertificate(const std::filesystem::path& cert, const std::filesystem::path& key) {
    return Run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                "-keyout", key.string(), "-out", cert.string(), "-days", "2", "-subj", "/CN=localhost",
                "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
}

// An HTTPS server on its own thread and a free local port. Handlers are registered before it
// listens, and binding is a separate step so that the port is known before the thread starts.
class TestServer {
public:
    TestServer(const std::filesystem::path& cert, const std::filesystem::path& key)
        : _server(cert.c_str(), key.c_str()) {
        _server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello & welcome", "text/plain");
        });
        _server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        _server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(2u << 20, 'x'), "application/octet-stream");
        });
        // No length announced: the cap must hold while the body streams in.
        _server.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            // Called with the bytes sent so far: 32 chunks of 64 KiB make 2 MiB, twice the cap the
            // test sets. A failed write returns false, which ends the response once the client has
            // hung up.
            res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= (2u << 20)) {
                    sink.done();
                    return true;
                }
                std::string chunk(64 << 10, 'y');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        _server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        _server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(_mutex);
            // The predicate also catches a release that came before this request; the 20 seconds
            // bound the wait when none comes.
            _released.wait_for(lock, std::chrono::seconds(20), [this] { return _release; });
            res.set_content("late", "text/plain");
        });
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        WaitFor([this] { return _server.is_running(); });
    }
    ~TestServer() {
        // A handler still held in /slow would delay the stop, and a thread not joined would end
        // the process when _thread is destroyed.
        Release();
        _server.stop();
        _thread.join();
    }
    void Release() {
        {
            std::lock_guard lock(_mutex);
            // Set under the lock so that a waiter cannot miss it between its test and its sleep.
            // It is not set back: later calls to /slow answer at once.
            _release = true;
        }
        _released.notify_all();
    }
    bool Valid() { return _server.is_valid() && _port > 0 && _server.is_running(); }
    std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(_port) + path; }

private:
    httplib::SSLServer _server;
    int _port = 0;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _released;
    bool _release = false;
};

class Fetcher : public Component {
public:
    // url and options are taken by value because the routine outlives the call that started it.
    // The request leaves it as a weak pointer, so the test can see when the routine lets go, and
    // done is set last, after out is filled.
    Routine Fetch(std::string url, WebOptions options, WebResult* out, bool* done, std::weak_ptr<WebRequest>* seen) {
        auto req = Web::Get(url, options);
        *seen = req;
        co_await Web::Wait(req);
        *out = req->Result();
        *done = true;
    }
    Routine Await(std::shared_ptr<WebRequest> req) {
        co_await Web::Wait(req);
        touched = true;  // must never run once this component is gone
    }
    bool touched = false;
};

class WebTest : public ::testing::Test {
protected:
    // Runs before the first fixture is built, since the server members read these files in their
    // constructor.
    static void SetUpTestSuite() {
        dir = new TempDir;
        ASSERT_TRUE(MakeCertificate(*dir / "good.pem", *dir / "good.key"));
        ASSERT_TRUE(MakeCertificate(*dir / "other.pem", *dir / "other.key"));
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(good.Valid());
        ASSERT_TRUE(other.Valid());
        Services::Emplace<CurlWebClient>(CurlWebClient::Config{(*dir / "good.pem").string(), "constructor-test"});
    }
    void TearDown() override { Services::Reset(); }

    // Runs frames until the request is done.
    WebResult Await(const std::shared_ptr<WebRequest>& req) {
        // If the limit is reached the check fails, but the result as it stands is still returned,
        // so the caller's own checks run too.
        EXPECT_TRUE(WaitFor([&] {
            runner.Frame();
            return req->Done();
        }, 20));
        return req->Result();
    }

    static TempDir* dir;
    TestRunner runner;
    TestServer good{*dir / "good.pem", *dir / "good.key"};
    TestServer other{*dir / "other.pem", *dir / "other.key"};
};
TempDir* WebTest::dir = nullptr;

TEST_F(WebTest, AGetAwaitedByARoutine) {
    Fetcher* host = SceneObject::Create("host")->AddComponent<Fetcher>();
    WebResult result;
    bool done = false;
    std::weak_ptr<WebRequest> seen;
    host->StartRoutine(host->Fetch(good.Url("/hello?a=1&b=2"), {}, &result, &done, &seen));
    // StartRoutine has already run Fetch up to its first wait, so seen is filled.
    EXPECT_FALSE(seen.expired());
    EXPECT_TRUE(WaitFor([&] {
        runner.Frame();
        return done;
    }, 20));
    EXPECT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, "hello & welcome");
    // The request goes with the routine that awaited it, once and only once.
    runner.Frame();
    EXPECT_TRUE(seen.expired());
}

TEST_F(WebTest, FailuresAreErrorsNeverTruncatedSuccesses) {
    // A port that is bound but not listening refuses connections, and no one else can take it.
    int blocker = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(blocker, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(blocker, reinterpret_cast<sockaddr*>(&addr), &len);
    std::string refused = "https://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/hello";

    WebOptions small;
    small.maxBodyBytes = 1u << 20;
    WebOptions quick;
    quick.totalTimeoutSeconds = 0.5;
    struct Case {
        std::string url;
        WebOptions options;
        std::string errorPart;
        long status;
    };
    // An empty errorPart is found in any text, so those rows do not check the message. Status 0
    // means no HTTP answer was accepted; the oversized bodies carry 200 because the header had
    // arrived when the cap was hit.
    const Case cases[] = {
        {other.Url("/hello"), {}, "certificate", 0},
        {good.Url("/slow"), quick, "timed out", 0},
        {good.Url("/big"), small, "larger than 1048576 bytes", 200},
        {good.Url("/big-chunked"), small, "larger than 1048576 bytes", 200},
        {refused, {}, "connect", 0},
        {good.Url("/missing"), {}, "HTTP status 404", 404},
        {good.Url("/to-file"), {}, "", 302},
        {"ftp://127.0.0.1/x", {}, "not allowed", 0},
        {"not a url", {}, "", 0},
    };
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (const Case& c : cases) requests.push_back(Web::Get(c.url, c.options));  // all at once
    LogCapture log;
    for (size_t i = 0; i < requests.size(); ++i) {
        WebResult r = Await(requests[i]);
        const Case& c = cases[i];
        EXPECT_FALSE(r.Ok()) << c.url;
        EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << c.url << ": " << r.error;
        if (c.status != 302) {
            EXPECT_EQ(r.status, c.status) << c.url;
        }
        if (c.errorPart.starts_with("larger")) {
            // What had come in before the cap is dropped, so no caller can take a part for the
            // whole.
            EXPECT_TRUE(r.body.empty());
        }
    }
    EXPECT_EQ(Await(requests[5]).body, "nope");  // an error status keeps its body
    EXPECT_TRUE(log.Contains("Web request https://127.0.0.1"));
    EXPECT_FALSE(log.Contains("a=1"));
    close(blocker);
}

TEST_F(WebTest, FileReadsServeTheDataFolderOnly) {
    std::filesystem::create_directories(runner.DataDir() / "cache");
    // The length is spelled out because of the zero byte in the middle: 11 bytes before it and 7
    // after. The %20 in the address below is the space in the file name.
    std::string bytes("\x89PNG cached\0picture", 19);
    WriteFile(runner.DataDir() / "cache/promo 1.png", bytes);
    WebResult ok = Await(Web::Get("file://" + (runner.DataDir() / "cache/promo%201.png").string()));
    EXPECT_TRUE(ok.Ok()) << ok.error;
    EXPECT_EQ(ok.body, bytes);
    EXPECT_EQ(ok.status, 0);

    TempDir outside;
    WriteFile(outside / "secret.txt", "secret");
    std::filesystem::create_symlink(outside / "secret.txt", runner.DataDir() / "cache/link.txt");
    // A file outside, a link inside that leads out, a path that climbs out with .., the folder
    // itself, and another host's name before a path that was read just now.
    const std::string refused[] = {
        "file://" + (outside / "secret.txt").string(),
        "file://" + (runner.DataDir() / "cache/link.txt").string(),
        "file://" + (runner.DataDir() / "cache/../../" / outside.Path().filename() / "secret.txt").string(),
        "file://" + runner.DataDir().string(),
        "file://otherhost" + (runner.DataDir() / "cache/promo%201.png").string(),
    };
    for (const std::string& url : refused) {
        WebResult r = Await(Web::Get(url));
        EXPECT_FALSE(r.Ok()) << url;
        EXPECT_TRUE(r.body.empty()) << url;
    }
    WebResult missing = Await(Web::Get("file://" + (runner.DataDir() / "cache/none.png").string()));
    EXPECT_FALSE(missing.Ok());
}

TEST_F(WebTest, TheWaitingComponentMayGoFirst) {
    Fetcher* host = SceneObject::Create("host")->AddComponent<Fetcher>();
    auto req = Web::Get(good.Url("/slow"));
    host->StartRoutine(host->Await(req));
    runner.Frames(3);
    DestroyNow(&host->GetSceneObject());
    runner.Frame();
    good.Release();
    WebResult r = Await(req);
    EXPECT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.body, "late");
    // A routine still waiting would be resumed in these frames and write touched into the
    // destroyed component.
    runner.Frames(3);
}

TEST_F(WebTest, CancelAndClientShutdownEndWaitingRequests) {
    auto cancelled = Web::Get(good.Url("/slow"));
    runner.Frames(2);
    cancelled->Cancel();
    EXPECT_EQ(Await(cancelled).error, "cancelled");

    auto pending = Web::Get(good.Url("/slow"));
    runner.Frames(2);
    Services::Install(std::unique_ptr<WebClient>());  // the client goes away with the request in flight
    // No frame is run here: removing the client must itself end what was pending, as nothing would
    // drive it later.
    EXPECT_TRUE(pending->Done());
    EXPECT_EQ(pending->Result().error, "cancelled");
}

TEST(FakeWeb, AnswersFromItsTableInTheNextFrame) {
    TestRunner runner;
    FakeWebClient& fake = Services::Emplace<FakeWebClient>();
    fake.Answer("https://example.com/answer", "<plist/>");
    auto known = Web::Get("https://example.com/answer");
    auto unknown = Web::Get("https://example.com/other");
    // The answer is in the table already, but it comes a frame later, so code using the fake still
    // has to wait as with a real request.
    EXPECT_FALSE(known->Done());
    EXPECT_FALSE(known->Result().Ok());
    runner.Frame();
    ASSERT_TRUE(known->Done() && unknown->Done());
    EXPECT_EQ(known->Result().body, "<plist/>");
    EXPECT_FALSE(unknown->Result().Ok());
    ASSERT_EQ(fake.requests.size(), 2u);
    EXPECT_EQ(fake.requests[1].url, "https://example.com/other");
    Services::Reset();
}

}  // namespace
