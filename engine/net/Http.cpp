#include "engine/net/Http.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cctype>

#include "engine/core/ErrorGuard.h"
#include "engine/core/Log.h"

namespace qv {
namespace {

struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

std::string bodyTooLarge(std::size_t cap) {
  return "response body larger than " + std::to_string(cap) + " bytes";
}

}  // namespace

// The worker thread and every curl handle it drives. Lives inside Http; owns its handles.
class Http::Worker {
 public:
  explicit Worker(Http& owner) : owner_(owner), multi_(curl_multi_init()) {
    thread_ = std::thread([this] { run(); });
  }
  ~Worker() {
    stop_ = true;
    if (multi_) curl_multi_wakeup(multi_.get());
    thread_.join();
    transfers_.clear();  // before the multi handle goes
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  void wake() {
    if (multi_) curl_multi_wakeup(multi_.get());
  }

 private:
  // One transfer: its easy handle (owned) and what it has received.
  struct Transfer {
    Transfer(CURLM* multi, Job job) : multi(multi), job(std::move(job)), easy(curl_easy_init()) {}
    ~Transfer() {
      if (!easy) return;
      if (added) curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CURLM* multi;
    Job job;
    CURL* easy;
    bool added = false;
    bool tooLarge = false;
    std::string body;
    char errorText[CURL_ERROR_SIZE] = {};
  };

  static std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    if (t->body.size() + bytes > t->job.options.maxBodyBytes) {
      t->tooLarge = true;
      return 0;  // anything short of `bytes` ends the transfer with a write error
    }
    t->body.append(data, bytes);
    return bytes;
  }

  void start(Job job) {
    auto t = std::make_unique<Transfer>(multi_.get(), std::move(job));
    if (!t->easy || !multi_) {
      finish(*t, CURLE_FAILED_INIT);
      return;
    }
    CURL* e = t->easy;
    const HttpOptions& o = t->job.options;
    curl_easy_setopt(e, CURLOPT_URL, t->job.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, o.maxRedirects);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);  // timeouts without SIGALRM: we are a thread
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, o.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, o.totalTimeoutMs);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // the cap counts decoded bytes
    curl_easy_setopt(e, CURLOPT_USERAGENT, "quorvel");
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Worker::onData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    if (curl_multi_add_handle(multi_.get(), e) != CURLM_OK) {
      finish(*t, CURLE_FAILED_INIT);
      return;
    }
    t->added = true;
    transfers_.emplace(e, std::move(t));
  }

  void finish(Transfer& t, CURLcode code) {
    HttpResponse r;
    r.requestId = t.job.id;
    r.url = t.job.url;
    if (t.easy) curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      r.error = bodyTooLarge(t.job.options.maxBodyBytes);
    } else if (code != CURLE_OK) {
      r.error = t.errorText[0] ? t.errorText : curl_easy_strerror(code);
    } else if (r.status < 200 || r.status > 299) {
      r.error = "HTTP " + std::to_string(r.status);
      r.body = std::move(t.body);
    } else {
      r.body = std::move(t.body);
    }
    owner_.finished(std::move(r));
  }

  void run() {
    while (!stop_) {
      std::deque<Job> jobs;
      {
        std::lock_guard lock(owner_.mutex_);
        jobs.swap(owner_.queued_);
      }
      for (auto& job : jobs) start(std::move(job));
      if (!multi_) {
        // curl could not be set up: every job fails at once; wait for more without spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }

      int running = 0;
      curl_multi_perform(multi_.get(), &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_.get(), &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = transfers_.find(msg->easy_handle);
        if (it == transfers_.end()) continue;
        CURLcode code = msg->data.result;  // msg is invalid once the handle is removed
        finish(*it->second, code);
        transfers_.erase(it);
      }
      if (stop_) break;
      curl_multi_poll(multi_.get(), nullptr, 0, 200, nullptr);
    }
  }

  Http& owner_;
  std::unique_ptr<CURLM, MultiDeleter> multi_;
  std::map<CURL*, std::unique_ptr<Transfer>> transfers_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

Http::Http(const ErrorGuard& guard, Log& log, HttpOptions options)
    : guard_(guard), log_(log), options_(options) {
  if (!curl_.ok()) log_.write("Network error: libcurl could not be set up");
  worker_ = std::make_unique<Worker>(*this);
}

Http::~Http() {
  worker_.reset();  // joins the thread; the callbacks below are then simply dropped
}

void Http::setOptions(const HttpOptions& options) { options_ = options; }

bool Http::isAllowedUrl(const std::string& url) {
  auto startsWith = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

Http::Id Http::get(const std::string& url, Callback callback) {
  Id id = nextId_++;
  callbacks_.emplace(id, std::move(callback));
  if (!isAllowedUrl(url)) {
    HttpResponse r;
    r.requestId = id;
    r.url = url;
    r.error = "only http and https addresses are fetched";
    finished(std::move(r));
    return id;
  }
  {
    std::lock_guard lock(mutex_);
    queued_.push_back({id, url, options_});
  }
  worker_->wake();
  return id;
}

bool Http::cancel(Id id) { return callbacks_.erase(id) > 0; }

void Http::finished(HttpResponse response) {
  std::lock_guard lock(mutex_);
  done_.push_back(std::move(response));
}

int Http::poll() {
  std::vector<HttpResponse> answers;
  {
    std::lock_guard lock(mutex_);
    answers.swap(done_);
  }
  int ran = 0;
  for (const auto& answer : answers) {
    auto it = callbacks_.find(answer.requestId);
    if (it == callbacks_.end()) continue;  // cancelled
    Callback callback = std::move(it->second);
    callbacks_.erase(it);
    if (callback) guard_([&] { callback(answer); });
    ++ran;
  }
  return ran;
}

std::size_t Http::pending() const { return callbacks_.size(); }

}  // namespace qv
