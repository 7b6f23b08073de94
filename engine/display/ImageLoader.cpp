#include "engine/display/ImageLoader.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

namespace qv {

ImageLoader::~ImageLoader() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

std::shared_ptr<ImageLoader::Job> ImageLoader::add(const std::string& file, Inspect inspect) {
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(unclaimed_.begin(), unclaimed_.end(),
                           [&file](const std::shared_ptr<Job>& j) { return j->file_ == file; });
    if (it != unclaimed_.end()) {
      std::shared_ptr<Job> job = std::move(*it);
      unclaimed_.erase(it);
      job->inspect_ = std::move(inspect);
      // Decoded before anyone said how to look at it: the look goes back to the worker, ahead
      // of everything else, so that the game thread, about to draw its first frame, does not
      // spend its time on it. One still queued or being decoded is looked at by the worker
      // as it finishes.
      if (job->state_ == Job::State::Done && job->surface_ && job->inspect_ && !job->inspected_ &&
          !stopping_) {
        job->state_ = Job::State::Queued;
        queue_.push_front(job);
        changed_.notify_all();
      }
      return job;
    }
  }
  auto job = std::make_shared<Job>(file);
  job->inspect_ = std::move(inspect);
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(job);
  }
  changed_.notify_all();
  return job;
}

void ImageLoader::prefetch(const std::vector<std::string>& files) {
  if (files.empty()) return;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    for (const std::string& file : files) {
      auto job = std::make_shared<Job>(file);
      job->early_ = true;
      queue_.push_back(job);
      unclaimed_.push_back(std::move(job));
    }
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
  }
  changed_.notify_all();
}

void ImageLoader::dropUnclaimed() {
  std::lock_guard lock(mutex_);
  // One the worker is decoding now goes when the worker lets go of it.
  for (const std::shared_ptr<Job>& job : unclaimed_)
    queue_.erase(std::remove(queue_.begin(), queue_.end(), job), queue_.end());
  unclaimed_.clear();
}

void ImageLoader::start() {
  {
    std::lock_guard lock(mutex_);
    if (started_ || stopping_) return;
    started_ = true;
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
  }
  changed_.notify_all();
}

bool ImageLoader::started() const {
  std::lock_guard lock(mutex_);
  return started_;
}

bool ImageLoader::ready(const Job& job) const {
  std::lock_guard lock(mutex_);
  return job.state_ == Job::State::Done;
}

void ImageLoader::decode(Job& job, const Inspect& inspect) {
  // A job queued again only to be looked at has its pixels already.
  if (!job.surface_) {
    // SDL keeps its error text per thread: it is copied while it is this thread's.
    job.surface_.reset(IMG_Load(job.file_.c_str()));
    if (!job.surface_) job.error_ = IMG_GetError();
  }
  if (job.surface_ && inspect) inspect(*job.surface_);
}

SurfaceHandle ImageLoader::take(Job& job, std::string& error) {
  std::unique_lock lock(mutex_);
  if (job.state_ == Job::State::Queued) {
    // Wanted before the worker got to it: decoded here, and no longer the worker's.
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                                [&job](const std::shared_ptr<Job>& j) { return j.get() == &job; }),
                 queue_.end());
    job.state_ = Job::State::Decoding;
    Inspect inspect = job.inspect_;
    lock.unlock();
    decode(job, inspect);
    lock.lock();
    job.inspected_ = static_cast<bool>(inspect);
    job.state_ = Job::State::Done;
  }
  changed_.wait(lock, [&job] { return job.state_ != Job::State::Decoding; });
  job.state_ = Job::State::Taken;
  error = std::move(job.error_);
  SurfaceHandle surface = std::move(job.surface_);
  // Decoded before anyone said how to look at it (prefetched): looked at here.
  Inspect late = job.inspected_ ? Inspect{} : std::move(job.inspect_);
  job.inspect_ = nullptr;
  lock.unlock();
  if (late && surface) late(*surface);
  return surface;
}

void ImageLoader::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    // Before start() only the prefetched files are the worker's; they lead the queue.
    changed_.wait(lock, [this] { return stopping_ || (!queue_.empty() && (started_ || queue_.front()->early_)); });
    if (stopping_) {
      // SDL keeps this thread's error text in storage of its own, freed only when asked to
      // on a thread that SDL did not start.
      SDL_TLSCleanup();
      return;
    }
    std::shared_ptr<Job> job = std::move(queue_.front());
    queue_.pop_front();
    job->state_ = Job::State::Decoding;
    Inspect inspect = job->inspect_;
    lock.unlock();
    decode(*job, inspect);
    lock.lock();
    if (!inspect && job->inspect_ && job->surface_) {
      // Claimed while it was being decoded: looked at here too, before it is Done.
      inspect = job->inspect_;
      lock.unlock();
      inspect(*job->surface_);
      lock.lock();
    }
    job->inspected_ = static_cast<bool>(inspect);
    job->state_ = Job::State::Done;
    changed_.notify_all();
  }
}

}  // namespace qv
