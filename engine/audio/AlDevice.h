#pragma once
// The OpenAL device and its one context. Buffers and sources keep a shared reference to it,
// so the context outlives every OpenAL name made in it, whatever order owners die in.

#include <AL/alc.h>

#include <memory>

namespace qv {

class Log;

class AlDevice {
 public:
  // Opens the default output and makes its context current; nullptr (logged) when there is
  // no output to open.
  // sources: how many sources the caller will make (each one plays mono or stereo).
  static std::shared_ptr<AlDevice> open(Log& log, int sources);

  ~AlDevice();
  AlDevice(const AlDevice&) = delete;
  AlDevice& operator=(const AlDevice&) = delete;

 private:
  AlDevice(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}

  ALCdevice* device_;
  ALCcontext* context_;
};

}  // namespace qv
