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

std::shared_ptr<ImageLoader::Job> ImageLoader::add(const std::string& file) {
  auto job = std::make_shared<Job>(file);
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(job);
  }
  changed_.notify_all();
  return job;
}

void ImageLoader::start() {
  std::lock_guard lock(mutex_);
  if (started_ || stopping_) return;
  started_ = true;
  worker_ = std::thread([this] { run(); });
}

bool ImageLoader::started() const {
  std::lock_guard lock(mutex_);
  return started_;
}

bool ImageLoader::ready(const Job& job) const {
  std::lock_guard lock(mutex_);
  return job.state_ == Job::State::Done;
}

void ImageLoader::decode(Job& job) {
  // SDL keeps its error text per thread: it is copied while it is this thread's.
  job.surface_.reset(IMG_Load(job.file_.c_str()));
  if (!job.surface_) job.error_ = IMG_GetError();
}

SurfaceHandle ImageLoader::take(Job& job, std::string& error) {
  std::unique_lock lock(mutex_);
  if (job.state_ == Job::State::Queued) {
    // Wanted before the worker got to it: decoded here, and no longer the worker's.
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                                [&job](const std::shared_ptr<Job>& j) { return j.get() == &job; }),
                 queue_.end());
    job.state_ = Job::State::Decoding;
    lock.unlock();
    decode(job);
    lock.lock();
    job.state_ = Job::State::Done;
  }
  changed_.wait(lock, [&job] { return job.state_ != Job::State::Decoding; });
  job.state_ = Job::State::Taken;
  error = std::move(job.error_);
  return std::move(job.surface_);
}

void ImageLoader::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) {
      // SDL keeps this thread's error text in storage of its own, freed only when asked to
      // on a thread that SDL did not start.
      SDL_TLSCleanup();
      return;
    }
    std::shared_ptr<Job> job = std::move(queue_.front());
    queue_.pop_front();
    job->state_ = Job::State::Decoding;
    lock.unlock();
    decode(*job);
    lock.lock();
    job->state_ = Job::State::Done;
    changed_.notify_all();
  }
}

}  // namespace qv
