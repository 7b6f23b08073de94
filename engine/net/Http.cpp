#include "engine/net/Http.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cctype>

#include "engine/core/ErrorGuard.h"
#include "engine/core/Log.h"
#include "engine/net/CurlLibrary.h"

namespace qv {
namespace {

std::string bodyTooLarge(std::size_t cap) {
  return "response body larger than " + std::to_string(cap) + " bytes";
}

}  // namespace

// The worker thread and every curl handle it drives. Lives inside Http; owns its handles.
// libcurl is loaded on this thread when the first request arrives.
class Http::Worker {
 public:
  explicit Worker(Http& owner) : owner_(owner) { thread_ = std::thread([this] { run(); }); }
  ~Worker() {
    {
      std::lock_guard lock(owner_.mutex_);
      stop_ = true;
    }
    owner_.requested_.notify_all();
    wake();
    thread_.join();
    transfers_.clear();  // before the multi handle goes
    if (multi_) curl_->multi_cleanup(multi_);
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Any thread. Before libcurl is loaded the worker waits on the owner's condition instead.
  void wake() {
    if (CURLM* m = readyMulti_.load()) curl_->multi_wakeup(m);
  }

 private:
  // One transfer: its easy handle (owned) and what it has received.
  struct Transfer {
    Transfer(const CurlLibrary& curl, CURLM* multi, Job job)
        : curl(curl), multi(multi), job(std::move(job)), easy(curl.easy_init()) {}
    ~Transfer() {
      if (!easy) return;
      if (added) curl.multi_remove_handle(multi, easy);
      curl.easy_cleanup(easy);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    const CurlLibrary& curl;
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
    auto t = std::make_unique<Transfer>(*curl_, multi_, std::move(job));
    if (!t->easy || !multi_) {
      finish(*t, CURLE_FAILED_INIT);
      return;
    }
    CURL* e = t->easy;
    const HttpOptions& o = t->job.options;
    curl_->easy_setopt(e, CURLOPT_URL, t->job.url.c_str());
    curl_->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_->easy_setopt(e, CURLOPT_MAXREDIRS, o.maxRedirects);
    curl_->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);  // timeouts without SIGALRM: we are a thread
    curl_->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, o.connectTimeoutMs);
    curl_->easy_setopt(e, CURLOPT_TIMEOUT_MS, o.totalTimeoutMs);
    curl_->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxBodyBytes));
    curl_->easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // the cap counts decoded bytes
    curl_->easy_setopt(e, CURLOPT_USERAGENT, "quorvel");
    curl_->easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    curl_->easy_setopt(e, CURLOPT_WRITEFUNCTION, &Worker::onData);
    curl_->easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    if (curl_->multi_add_handle(multi_, e) != CURLM_OK) {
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
    if (t.easy) curl_->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      r.error = bodyTooLarge(t.job.options.maxBodyBytes);
    } else if (code != CURLE_OK) {
      r.error = t.errorText[0] ? t.errorText : curl_->easy_strerror(code);
    } else if (r.status < 200 || r.status > 299) {
      r.error = "HTTP " + std::to_string(r.status);
      r.body = std::move(t.body);
    } else {
      r.body = std::move(t.body);
    }
    owner_.finished(std::move(r));
  }

  // An answer that libcurl is not there to give.
  void refuse(Job job) {
    HttpResponse r;
    r.requestId = job.id;
    r.url = std::move(job.url);
    r.error = "the network library is not available: " + loadError_;
    owner_.finished(std::move(r));
  }

  // Loads libcurl and makes the multi handle; false when either fails (the reason is the
  // owner's to log, on the game thread).
  bool load() {
    std::string why;
    curl_ = CurlLibrary::load(owner_.curlLibrary_, why);
    if (curl_ && !(multi_ = curl_->multi_init())) why = owner_.curlLibrary_ + " could not make a transfer set";
    if (multi_) {
      readyMulti_.store(multi_);
      return true;
    }
    loadError_ = why;
    std::lock_guard lock(owner_.mutex_);
    owner_.loadFailure_ = why;
    return false;
  }

  void run() {
    {
      std::unique_lock lock(owner_.mutex_);
      owner_.requested_.wait(lock, [this] { return stop_ || !owner_.queued_.empty(); });
      if (stop_) return;
    }
    const bool loaded = load();
    while (!stop_) {
      std::deque<Job> jobs;
      {
        std::unique_lock lock(owner_.mutex_);
        // Without libcurl every request is refused as it comes; nothing to poll meanwhile.
        if (!loaded) owner_.requested_.wait(lock, [this] { return stop_ || !owner_.queued_.empty(); });
        jobs.swap(owner_.queued_);
      }
      if (!loaded) {
        for (auto& job : jobs) refuse(std::move(job));
        continue;
      }
      for (auto& job : jobs) start(std::move(job));

      int running = 0;
      curl_->multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* msg = curl_->multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = transfers_.find(msg->easy_handle);
        if (it == transfers_.end()) continue;
        CURLcode code = msg->data.result;  // msg is invalid once the handle is removed
        finish(*it->second, code);
        transfers_.erase(it);
      }
      if (stop_) break;
      curl_->multi_poll(multi_, nullptr, 0, 200, nullptr);
    }
  }

  Http& owner_;
  const CurlLibrary* curl_ = nullptr;  // set on the worker thread before multi_
  CURLM* multi_ = nullptr;             // the worker's; the others see it through readyMulti_
  std::atomic<CURLM*> readyMulti_{nullptr};
  std::string loadError_;
  std::map<CURL*, std::unique_ptr<Transfer>> transfers_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

Http::Http(const ErrorGuard& guard, Log& log, HttpOptions options, std::string curlLibrary)
    : guard_(guard), log_(log), options_(options), curlLibrary_(std::move(curlLibrary)) {
  worker_ = std::make_unique<Worker>(*this);
}
std::string Http::defaultCurlLibrary() { return CurlLibrary::defaultName(); }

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
  requested_.notify_all();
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
  std::string failure;
  {
    std::lock_guard lock(mutex_);
    answers.swap(done_);
    if (!loadFailureLogged_) failure = loadFailure_;
  }
  if (!failure.empty()) {
    // Once a run, when the first request finds libcurl missing; each request still answers.
    loadFailureLogged_ = true;
    log_.write("Network error: libcurl could not be loaded (" + failure + "): the game plays offline");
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
