/*
 * Runs the HTTP client against a loopback server and checks what its callbacks receive. In the
 * fixture tests a request starts with get(), collect() pumps poll() until enough answers have been
 * recorded, and the assertions read the copies. Callbacks are expected inside poll(), on the
 * thread that calls it, so a test that stops polling stops receiving. The shutdown and
 * missing-library tests build their own client, because they control its lifetime or the library
 * it loads.
 */
#include "engine/net/Http.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/ErrorGuard.h"
#include "engine/core/Log.h"
#include "tests/support/LoopbackHttpServer.h"

namespace qv {
namespace {

// gtest builds a new fixture for each test, so routes, limits and recorded answers do not carry
// over.
class HttpTest : public testing::Test {
 protected:
  HttpTest() {
    server.route("/v.json", test::LoopbackRoute::ok("[6]"));
    // Short limits so the slow cases finish quickly.
    HttpOptions o;
    o.connectTimeoutMs = 1000;
    o.totalTimeoutMs = 1500;  // generous for loaded CI machines, still short for the slow route
    // Other tests depend on this number: the 1000 and 1001 byte bodies, the 5000 byte one and the
    // expected text "larger than 1000 bytes" must change with it.
    o.maxBodyBytes = 1000;
    http.setOptions(o);
  }

  // Polls like the engine loop does until `count` answers arrived (or a generous wall-clock
  // limit passes, which only guards against a hung test).
  std::vector<HttpResponse> collect(std::size_t count = 1) {
    // When the limit passes, the loop returns whatever has arrived, so callers assert the size
    // before they index.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (answers.size() < count && std::chrono::steady_clock::now() < giveUp) {
      http.poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Nothing is cleared here: `count` is the total since `answers` was last emptied, not the
    // number of new answers.
    return answers;
  }
  // Pushes to both vectors together, so threads[0] belongs to answers[0]. There is no lock, which
  // holds only while callbacks run on the polling thread.
  Http::Callback record() {
    return [this](const HttpResponse& r) {
      answers.push_back(r);
      threads.push_back(std::this_thread::get_id());
    };
  }

  // Order matters: `http` is built from `guard` and `log`, so it must come after them, and is then
  // destroyed before them and the server.
  test::LoopbackHttpServer server;
  Log log;
  ErrorGuard guard{log};
  Http http{guard, log};
  std::vector<HttpResponse> answers;
  std::vector<std::thread::id> threads;
};

TEST_F(HttpTest, DefaultLimits) {
  // A fresh object, because the fixture has already shortened the limits of its own client.
  HttpOptions o;
  EXPECT_EQ(o.connectTimeoutMs, 5000);
  EXPECT_EQ(o.totalTimeoutMs, 15000);
  EXPECT_EQ(o.maxBodyBytes, 1024u * 1024u);
}

TEST_F(HttpTest, AnswerArrivesOnTheGameThreadInPollOnly) {
  ASSERT_TRUE(server.running());
  http.get(server.url("/v.json"), record());
  EXPECT_TRUE(answers.empty()) << "never inside get()";
  auto got = collect();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].status, 200);
  EXPECT_EQ(got[0].body, "[6]");
  EXPECT_FALSE(got[0].isError()) << got[0].error;
  EXPECT_EQ(threads[0], std::this_thread::get_id());
  EXPECT_EQ(http.pending(), 0u);
  EXPECT_EQ(http.poll(), 0) << "one answer, delivered once";
  EXPECT_EQ(server.hits("/v.json"), 1);
}

// One way a request can go wrong. An error may still carry a status: 404 comes with its body,
// while an oversized answer has status 200 and no body.
struct FailureCase {
  const char* name;
  test::LoopbackRoute route;
  long status;
  const char* errorHas;  // a fragment of the error text
  const char* body;      // expected body, or nullptr for "none"
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of FailureCase;
// otherwise failures print the raw bytes of the parameter.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class HttpFailureTest : public HttpTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(HttpFailureTest, GivesOneClearAnswer) {
  const FailureCase& c = GetParam();
  server.route("/case", c.route);
  http.get(server.url("/case"), record());
  auto got = collect();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].isError());
  EXPECT_NE(got[0].error.find(c.errorHas), std::string::npos) << got[0].error;
  EXPECT_EQ(got[0].status, c.status);
  // The null is replaced first, since comparing a std::string with a null pointer is undefined.
  EXPECT_EQ(got[0].body, c.body ? c.body : "");
  EXPECT_EQ(threads[0], std::this_thread::get_id());
  EXPECT_EQ(http.poll(), 0);
}

const std::string kBig(5000, 'x');

// Status 0 means no usable HTTP status was received, as with the garbage answer or the timeout at
// 1500 ms against a delay of 10000. The big body comes with and without a length, so the cap has
// to hold even when the size is not announced.
INSTANTIATE_TEST_SUITE_P(
    Answers, HttpFailureTest,
    testing::Values(
        FailureCase{"NotFound", test::LoopbackRoute::answer(404, "nope"), 404, "HTTP 404", "nope"},
        FailureCase{"ServerError", test::LoopbackRoute::answer(500, ""), 500, "HTTP 500", ""},
        FailureCase{"Garbage", test::LoopbackRoute::notHttp(), 0, "", nullptr},
        FailureCase{"SlowPastTheTimeout", test::LoopbackRoute::slow("late", 10000), 0, "timed out", nullptr},
        FailureCase{"OversizedWithLength", test::LoopbackRoute::ok(kBig), 200, "larger than 1000 bytes", nullptr},
        FailureCase{"OversizedWithoutLength", test::LoopbackRoute::unsized(kBig), 200,
                    "larger than 1000 bytes", nullptr},
        FailureCase{"RedirectToAFile", test::LoopbackRoute::redirect("file:///etc/passwd"), 302, "",
                    nullptr}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(HttpTest, RefusedConnectionIsAnError) {
  int fd = -1;
  int port = test::LoopbackHttpServer::reserveRefusingPort(fd);
  ASSERT_GT(port, 0);
  http.get("http://127.0.0.1:" + std::to_string(port) + "/v.json", record());
  auto got = collect();
  // Held until the answer is in, so the port stays reserved, and closed before the assertions
  // because a failing ASSERT leaves the test at once.
  test::LoopbackHttpServer::closeSocket(fd);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].isError());
  EXPECT_EQ(got[0].status, 0);
}

TEST_F(HttpTest, OnlyHttpAndHttpsAddressesAreFetched) {
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://x", "", "v.json",
                          "javascript:alert(1)"}) {
    SCOPED_TRACE(url);
    // Without this, collect() would see the previous address's answer and return immediately.
    answers.clear();
    http.get(url, record());
    // A refusal follows the same rule as a real answer: it waits for poll().
    EXPECT_TRUE(answers.empty());
    auto got = collect();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].error.find("only http and https"), std::string::npos);
  }
  EXPECT_TRUE(Http::isAllowedUrl("HTTPS://example.com/"));
  EXPECT_TRUE(Http::isAllowedUrl("http://example.com/"));
}

TEST_F(HttpTest, ABodyAtTheCapIsKeptOneByteMoreIsNot) {
  server.route("/at", test::LoopbackRoute::ok(std::string(1000, 'a')));
  server.route("/over", test::LoopbackRoute::ok(std::string(1001, 'a')));
  http.get(server.url("/at"), record());
  http.get(server.url("/over"), record());
  auto got = collect(2);
  ASSERT_EQ(got.size(), 2u);
  // The two answers may arrive in either order, so they are told apart by URL.
  for (const auto& r : got) {
    if (r.url == server.url("/at")) {
      EXPECT_FALSE(r.isError()) << r.error;
      EXPECT_EQ(r.body.size(), 1000u);
    } else {
      EXPECT_TRUE(r.isError());
      EXPECT_TRUE(r.body.empty());
    }
  }
}

TEST_F(HttpTest, AThrowingCallbackIsContainedAndTheOthersStillRun) {
  // This callback records nothing, so collect() below waits for the other request alone.
  http.get(server.url("/v.json"), [](const HttpResponse&) { throw std::runtime_error("boom"); });
  http.get(server.url("/v.json"), record());
  // Two answers: wait until the recording one ran, polling as the loop does.
  auto got = collect();
  // The throwing request may still be pending when the recorded one arrives; this drains it, with
  // a bound of 2000 rounds.
  for (int i = 0; i < 2000 && http.pending() > 0; ++i) {
    http.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(got.size(), 1u);
  EXPECT_TRUE(log.contains("boom"));
  EXPECT_EQ(http.pending(), 0u);
}

TEST_F(HttpTest, ACancelledRequestNeverCallsBack) {
  auto id = http.get(server.url("/v.json"), record());
  auto other = http.get(server.url("/v.json"), record());
  // No poll() has run yet, so the request is still cancellable however fast the server replied.
  // The second cancel finds nothing left.
  EXPECT_TRUE(http.cancel(id));
  EXPECT_FALSE(http.cancel(id));
  auto got = collect();
  ASSERT_EQ(got.size(), 1u);
  // Both requests share a URL, so only the id shows which one survived.
  EXPECT_EQ(got[0].requestId, other);
  EXPECT_EQ(http.poll(), 0);
}

TEST_F(HttpTest, ACallbackMayStartTheNextRequest) {
  server.route("/settings.json", test::LoopbackRoute::ok("{\"a\":1}"));
  // The outer callback does not record, so the single answer collected must come from the request
  // started inside poll().
  http.get(server.url("/v.json"), [this](const HttpResponse&) {
    http.get(server.url("/settings.json"), record());
  });
  auto got = collect();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].body, "{\"a\":1}");
}

TEST(HttpShutdown, DestroyingWithRequestsInFlightDropsTheirCallbacks) {
  test::LoopbackHttpServer server;
  server.route("/slow", test::LoopbackRoute::slow("late", 30000));
  Log log;
  ErrorGuard guard{log};
  bool called = false;
  {
    // The inner scope destroys the client while `called` is still alive, so a late callback would
    // be seen in the flag.
    Http http(guard, log);
    http.get(server.url("/slow"), [&](const HttpResponse&) { called = true; });
    http.get(server.url("/slow"), [&](const HttpResponse&) { called = true; });
    // Wait until the server has seen both, so they really are in flight.
    for (int i = 0; i < 5000 && server.hits("/slow") < 2; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(server.hits("/slow"), 2);
    http.poll();
  }
  EXPECT_FALSE(called);
}

// libcurl is opened when the first request needs it. One that cannot be used (no such file, or
// a library that is not libcurl) answers every request with the reason, on the game thread as
// always, and says once in the log that the game plays offline; nothing is fetched, nothing
// crashes, and a later request still answers.
struct MissingCurlCase {
  const char* name;
  std::string library;
  const char* reasonHas;
};

void PrintTo(const MissingCurlCase& c, std::ostream* os) { *os << c.name; }

// Does not use HttpTest, because the library name has to be passed when the client is constructed.
class HttpWithoutCurlTest : public testing::TestWithParam<MissingCurlCase> {};

TEST_P(HttpWithoutCurlTest, EveryRequestFailsClearlyAndTheLogSaysSoOnce) {
  const MissingCurlCase& c = GetParam();
  test::LoopbackHttpServer server;
  server.route("/v.json", test::LoopbackRoute::ok("[6]"));
  Log log;
  ErrorGuard guard{log};
  Http http(guard, log, {}, c.library);
  std::vector<HttpResponse> answers;
  const auto collect = [&](std::size_t count) {
    for (int i = 0; i < 5000 && answers.size() < count; ++i) {
      http.poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  EXPECT_FALSE(log.contains("libcurl")) << "nothing is loaded before a request";
  http.get(server.url("/v.json"), [&](const HttpResponse& r) { answers.push_back(r); });
  http.get(server.url("/v.json"), [&](const HttpResponse& r) { answers.push_back(r); });
  collect(2);
  ASSERT_EQ(answers.size(), 2u);
  for (const HttpResponse& r : answers) {
    EXPECT_TRUE(r.isError());
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
    EXPECT_NE(r.error.find("the network library is not available: "), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.reasonHas), std::string::npos) << r.error;
  }
  // Asked after the failure is already known: it must still be answered, and must not add a second
  // log line.
  http.get(server.url("/v.json"), [&](const HttpResponse& r) { answers.push_back(r); });
  collect(3);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_TRUE(answers[2].isError());
  int lines = 0;
  // All three fragments must be on the same line for it to count.
  for (const auto& line : log.recent())
    if (line.find("Network error: libcurl could not be loaded (") != std::string::npos &&
        line.find(c.reasonHas) != std::string::npos && line.find("the game plays offline") != std::string::npos)
      ++lines;
  EXPECT_EQ(lines, 1);
  // The route is valid and the server is up, so zero hits shows the requests failed before
  // reaching the network.
  EXPECT_EQ(server.hits("/v.json"), 0);
}

// The first library fails to open; the second opens but lacks the curl_ functions, so both ways of
// failing are covered.
INSTANTIATE_TEST_SUITE_P(
    Libraries, HttpWithoutCurlTest,
    testing::Values(MissingCurlCase{"NoSuchFile", "libcurl-not-installed.so.4", "libcurl-not-installed.so.4"},
                    // The C library is loadable but is not libcurl.
                    MissingCurlCase{"NotLibcurl", "libc.so.6", "libc.so.6 has no curl_"}),
    [](const testing::TestParamInfo<MissingCurlCase>& info) { return std::string(info.param.name); });

// The variable belongs to the whole process: it is cleared first so an outside value cannot change
// the default, and again at the end for later tests.
TEST(HttpCurlLibrary, TheEnvironmentNamesAnotherLibraryAndTheSystemsIsTheDefault) {
  ::unsetenv("QV_CURL_LIBRARY");
  EXPECT_EQ(Http::defaultCurlLibrary(), "libcurl.so.4");
  ::setenv("QV_CURL_LIBRARY", "/opt/other/libcurl.so.4", 1);
  // The new value shows up on the next call, so the name must not be cached from the first one.
  EXPECT_EQ(Http::defaultCurlLibrary(), "/opt/other/libcurl.so.4");
  ::unsetenv("QV_CURL_LIBRARY");
}

}  // namespace
}  // namespace qv
