#pragma once
// A small HTTP server on 127.0.0.1 for tests: started on an ephemeral port by the test, one
// thread accepting and one per connection. Each route answers with a status and body after an
// optional delay, or with bytes that are not HTTP at all. Unknown paths answer 404.
// Destruction stops it promptly, waking any delayed answer.

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qv::test {

struct LoopbackRoute {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain";
  int delayMs = 0;                 // wait this long before answering
  bool garbage = false;            // answer bytes that are not HTTP, then close
  bool sendContentLength = true;   // false: the body runs until the connection closes
  std::optional<std::string> location;  // a Location header (redirect routes)

  static LoopbackRoute answer(int status, std::string body) {
    LoopbackRoute r;
    r.status = status;
    r.body = std::move(body);
    return r;
  }
  static LoopbackRoute ok(std::string body) { return answer(200, std::move(body)); }
  static LoopbackRoute slow(std::string body, int delayMs) {
    LoopbackRoute r = ok(std::move(body));
    r.delayMs = delayMs;
    return r;
  }
  static LoopbackRoute notHttp() {
    LoopbackRoute r;
    r.garbage = true;
    return r;
  }
  // A body whose size is only known when the connection closes.
  static LoopbackRoute unsized(std::string body) {
    LoopbackRoute r = ok(std::move(body));
    r.sendContentLength = false;
    return r;
  }
  static LoopbackRoute redirect(std::string location) {
    LoopbackRoute r = answer(302, "");
    r.location = std::move(location);
    return r;
  }
};

class LoopbackHttpServer {
 public:
  LoopbackHttpServer();
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  bool running() const { return listenFd_ >= 0; }
  int port() const { return port_; }
  // "http://127.0.0.1:PORT" + path (path starts with '/').
  std::string url(std::string_view path) const;

  void route(const std::string& path, LoopbackRoute answer);
  int hits(const std::string& path) const;  // requests seen for the path

  // A port on 127.0.0.1 that refuses connections while the returned socket stays open (bound,
  // never listening). Close it with closeSocket.
  static int reserveRefusingPort(int& socketFd);
  static void closeSocket(int fd);

 private:
  void acceptLoop();
  void serve(int fd);
  bool waitFor(int delayMs);  // false when stopping

  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::map<std::string, LoopbackRoute> routes_;
  std::map<std::string, int> hits_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace qv::test
