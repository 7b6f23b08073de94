#pragma once
// One OpenAL source name: what a channel plays through when there is an output device.

#include <memory>
#include <vector>

namespace qv {

class AlDevice;
struct Vec3f;
struct DistanceModel;

class AlSource {
 public:
  enum class State { Initial, Playing, Paused, Stopped };

  // Keeps the device alive while the source exists; valid() is false when OpenAL has no
  // source left to give.
  explicit AlSource(std::shared_ptr<AlDevice> device);
  ~AlSource();
  AlSource(const AlSource&) = delete;
  AlSource& operator=(const AlSource&) = delete;

  bool valid() const { return id_ != 0; }

  void play();
  void pause();
  void stop();    // also detaches every buffer, so they can be refilled or deleted
  // One buffer, repeated without end by OpenAL itself.
  void setLooping(unsigned buffer);
  void queue(unsigned buffer);
  // Unqueues the buffers OpenAL has finished with, oldest first.
  std::vector<unsigned> unqueueProcessed();
  State state() const;
  // Frames played into the current queue (from its first buffer still queued).
  int sampleOffset() const;

  void setGain(double gain);
  void setPitch(double pitch);
  void setPosition(const Vec3f& position);
  void setDistanceModel(const DistanceModel& model);

 private:
  std::shared_ptr<AlDevice> device_;
  unsigned id_ = 0;
};

}  // namespace qv
