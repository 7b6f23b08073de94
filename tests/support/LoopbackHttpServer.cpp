/*
 * Answers HTTP requests on a loopback port with replies chosen by path. The constructor binds,
 * listens and starts the accept thread, which hands each accepted socket to a thread of its own.
 * That thread reads the request head, counts the path, copies the matching reply and sends it. One
 * mutex guards the replies and the counts, and an atomic stop flag, looked at between short polls,
 * ends the accepting and reading.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace qv::test {
namespace {

sockaddr_in loopback(int port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return addr;
}

int boundPort(int fd) {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
  return ntohs(addr.sin_port);
}

void sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error return instead of a SIGPIPE that would end the test process.
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;  // the client went away (a capped download does)
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr = loopback(0);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    return;
  }
  // Set before the thread starts, because acceptLoop polls it. After a failed setup it stays -1,
  // running() is false and there is no thread to join.
  listenFd_ = fd;
  port_ = boundPort(fd);
  acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  stopping_ = true;
  wake_.notify_all();
  if (acceptor_.joinable()) acceptor_.join();
  // The acceptor has stopped: nobody adds connections any more.
  for (auto& t : connections_) t.join();
  if (listenFd_ >= 0) ::close(listenFd_);
}

std::string LoopbackHttpServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void LoopbackHttpServer::route(const std::string& path, LoopbackRoute answer) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(answer);
}

int LoopbackHttpServer::hits(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = hits_.find(path);
  return it == hits_.end() ? 0 : it->second;
}

// Returns 0 on failure. The caller owns socketFd even when bind fails, so it still has to be
// closed.
int LoopbackHttpServer::reserveRefusingPort(int& socketFd) {
  socketFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socketFd < 0) return 0;
  sockaddr_in addr = loopback(0);
  if (::bind(socketFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return 0;
  return boundPort(socketFd);
}

void LoopbackHttpServer::closeSocket(int fd) {
  if (fd >= 0) ::close(fd);
}

void LoopbackHttpServer::acceptLoop() {
  while (!stopping_) {
    pollfd p{listenFd_, POLLIN, 0};
    // The 20 ms timeout bounds how long a stop request goes unnoticed.
    if (::poll(&p, 1, 20) <= 0) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // No lock is needed: this thread alone touches connections_ until the destructor has joined
    // it.
    connections_.emplace_back([this, fd] { serve(fd); });
  }
}

bool LoopbackHttpServer::waitFor(int delayMs) {
  std::unique_lock lock(mutex_);
  // Waiting releases the mutex, so other requests are served during a delay.
  return !wake_.wait_for(lock, std::chrono::milliseconds(delayMs), [this] { return stopping_.load(); });
}

void LoopbackHttpServer::serve(int fd) {
  // Read the request head; a client that sends nothing for long is dropped.
  std::string request;
  char buf[2048];
  // The size is tested before each read, so the request can pass 65536 by up to 2047 bytes.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 && !stopping_) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    request.append(buf, static_cast<std::size_t>(n));
  }
  std::string path = "/";
  if (auto sp = request.find(' '); sp != std::string::npos) {
    // The query is cut off: "GET /a?x=1 HTTP/1.1" has sp = 3 and end = 6, which gives "/a".
    auto end = request.find_first_of(" ?", sp + 1);
    path = request.substr(sp + 1, end == std::string::npos ? std::string::npos : end - sp - 1);
  }

  LoopbackRoute answer;
  {
    std::lock_guard lock(mutex_);
    ++hits_[path];
    auto it = routes_.find(path);
    if (it != routes_.end()) {
      // Copied so that the delay and the sending run without the lock.
      answer = it->second;
    } else {
      answer.status = 404;
      answer.body = "not found";
    }
  }
  if (answer.delayMs > 0 && !waitFor(answer.delayMs)) {
    ::close(fd);
    return;
  }
  if (answer.garbage) {
    sendAll(fd, std::string("\x01\x02\xff garbage, not an answer\r\n\r\n", 30));
  } else {
    std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + reason(answer.status) +
                       "\r\nContent-Type: " + answer.contentType + "\r\nConnection: close\r\n";
    if (answer.sendContentLength) head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    if (answer.location) head += "Location: " + *answer.location + "\r\n";
    head += "\r\n";
    sendAll(fd, head);
    sendAll(fd, answer.body);
  }
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
}

}  // namespace qv::test
