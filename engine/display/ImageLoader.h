#pragma once
// Decodes image files into surfaces on a worker thread of its own, so that a window can show
// its first frame before the large sheets are read. The worker takes the files in the order
// they were added, and only once start() lets it begin (the window starts it after its first
// present, so that the first frame's own pictures are decoded alone). The game thread takes
// each result when it makes the texture; one it needs before the worker got to it is decoded
// on the spot, and one the worker is decoding is waited for: a picture is never drawn from
// pixels that are not there yet.
//
// The first frame's own pictures can be named before the window exists (prefetch): the worker
// begins on them at once, while the window and its renderer are made on the game thread, and
// the sheet loaded later from the same file takes that job instead of decoding again.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/display/SdlHandles.h"

namespace qv {

class ImageLoader {
 public:
  class Job;

  ImageLoader() = default;
  // Stops the worker after the file it is decoding; what was not decoded is dropped.
  ~ImageLoader();
  ImageLoader(const ImageLoader&) = delete;
  ImageLoader& operator=(const ImageLoader&) = delete;

  // Looks at the decoded pixels before they are taken (e.g. to find what of each frame is
  // transparent); runs on the worker (for a prefetched file decoded before add() named the
  // look, as soon as add() does), else in take() when the file is wanted before the worker
  // got to it.
  using Inspect = std::function<void(const SDL_Surface&)>;

  // Queues a file; the job is shared by the caller and the queue. `inspect` may be empty.
  std::shared_ptr<Job> add(const std::string& file, Inspect inspect = {});
  // Starts decoding these files now, ahead of start(); a later add() of the same file takes
  // its job. Call once, before anything else is queued.
  void prefetch(const std::vector<std::string>& files);
  // Drops the prefetched files no add() has claimed, with their pixels.
  void dropUnclaimed();
  // Lets the worker begin (again calls do nothing).
  void start();
  bool started() const;
  // Whether the job's pixels are decoded (or its decoding failed) and not yet taken.
  bool ready(const Job& job) const;
  // The decoded pixels, once: decoded here when the worker has not begun it, waited for when
  // it is being decoded. Null when the file does not decode; `error` then says why.
  SurfaceHandle take(Job& job, std::string& error);

 private:
  void run();
  static void decode(Job& job, const Inspect& inspect);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Job>> queue_;
  std::vector<std::shared_ptr<Job>> unclaimed_;  // prefetched, not yet asked for by add()
  bool started_ = false, stopping_ = false;
  std::thread worker_;
};

class ImageLoader::Job {
 public:
  explicit Job(std::string file) : file_(std::move(file)) {}
  const std::string& file() const { return file_; }

 private:
  friend class ImageLoader;
  enum class State { Queued, Decoding, Done, Taken };
  std::string file_;
  State state_ = State::Queued;  // guarded by the loader's mutex
  bool early_ = false;  // prefetched: the worker may decode it before start()
  SurfaceHandle surface_;
  std::string error_;
  Inspect inspect_;         // guarded by the loader's mutex
  bool inspected_ = false;  // guarded by the loader's mutex
};

}  // namespace qv
