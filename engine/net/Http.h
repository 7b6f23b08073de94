#pragma once
// Asynchronous HTTP GET. Requests run on one worker thread over libcurl's multi interface;
// finished answers wait in a queue until poll(), which the engine loop calls once a frame on
// the game thread, runs their callbacks there (inside the error guard). Only http and https
// addresses are fetched, TLS certificates are verified, bodies are capped.
//
// Destroying the Http object cancels what is in flight: the worker stops at once and the
// callbacks of unfinished or undelivered requests never run.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/HttpResponse.h"

namespace qv {

class ErrorGuard;
class Log;

struct HttpOptions {
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 15000;
  std::size_t maxBodyBytes = 1024 * 1024;
  long maxRedirects = 5;  // redirects are followed, to http and https only
};

class Http {
 public:
  using Id = std::uint64_t;  // 0 is never a request
  using Callback = std::function<void(const HttpResponse&)>;

  // Neither is owned; both must outlive this. Starts the worker thread, which loads libcurl
  // (curlLibrary, a file name for the dynamic loader) when the first request comes.
  Http(const ErrorGuard& guard, Log& log, HttpOptions options = {},
       std::string curlLibrary = defaultCurlLibrary());
  ~Http();
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  // Options apply to requests made after the call.
  void setOptions(const HttpOptions& options);
  const HttpOptions& options() const { return options_; }

  // Starts a GET. The callback runs in a later poll(), never inside get(), whatever happens,
  // a refused address included.
  Id get(const std::string& url, Callback callback);
  // Drops the request's callback; true when it was still waiting. The transfer itself may
  // still finish in the background.
  bool cancel(Id id);

  // Runs the callbacks of the answers that arrived since the last call. Game thread only.
  // Answers how many callbacks ran.
  int poll();

  std::size_t pending() const;  // requests whose callback has not run yet

  // The system's libcurl, unless the environment's QV_CURL_LIBRARY names another file.
  static std::string defaultCurlLibrary();

  // True for an address starting "http://" or "https://" (any case).
  static bool isAllowedUrl(const std::string& url);

 private:
  struct Job {
    Id id = 0;
    std::string url;
    HttpOptions options;
  };
  class Worker;

  void finished(HttpResponse response);  // worker thread

  const ErrorGuard& guard_;
  Log& log_;
  HttpOptions options_;
  const std::string curlLibrary_;
  std::map<Id, Callback> callbacks_;  // game thread only
  Id nextId_ = 1;

  // The hand-off between the threads.
  mutable std::mutex mutex_;
  std::deque<Job> queued_;
  std::vector<HttpResponse> done_;
  std::condition_variable requested_;  // a job queued, or the worker asked to stop
  std::string loadFailure_;  // why libcurl is not usable, until poll() has logged it
  bool loadFailureLogged_ = false;  // game thread only

  std::unique_ptr<Worker> worker_;
};

}  // namespace qv
