#pragma once
// One OpenAL buffer name: a block of decoded 16-bit samples.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qv {

class AlDevice;

class AlBuffer {
 public:
  // Keeps the device alive while the buffer exists.
  explicit AlBuffer(std::shared_ptr<AlDevice> device);
  ~AlBuffer();
  AlBuffer(const AlBuffer&) = delete;
  AlBuffer& operator=(const AlBuffer&) = delete;

  // Replaces the contents: interleaved samples, channels 1 or 2, rate in Hz. Must not be
  // queued on a source while this runs. Returns false when OpenAL refuses the data.
  bool upload(const std::int16_t* samples, std::size_t frames, int channels, int rate);

  unsigned id() const { return id_; }

 private:
  std::shared_ptr<AlDevice> device_;
  unsigned id_ = 0;
};

}  // namespace qv
