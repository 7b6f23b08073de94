#pragma once
// The OpenAL device and its one context. Buffers and sources keep a shared reference to it,
// so the context outlives every OpenAL name made in it, whatever order owners die in.

#include <AL/alc.h>

#include <future>
#include <memory>
#include <string>

namespace qv {

class Log;

class AlDevice {
 public:
  // Opens the default output and makes its context current; nullptr (logged) when there is
  // no output to open.
  // sources: how many sources the caller will make (each one plays mono or stereo).
  static std::shared_ptr<AlDevice> open(Log& log, int sources);
  // The same, its log line handed back instead of written (for a thread that must not log).
  static std::shared_ptr<AlDevice> open(int sources, std::string& logLine);
  // A device that plays nowhere and mixes only when asked (render): mono float samples at
  // rate Hz, for checking what the sources produce sample by sample. nullptr (with logLine)
  // when OpenAL has no loopback device.
  static std::shared_ptr<AlDevice> openLoopback(int sources, int rate, std::string& logLine);

  // Mixes the next frames of a loopback device's output into out (one float per frame).
  void render(float* out, int frames);

  ~AlDevice();
  AlDevice(const AlDevice&) = delete;
  AlDevice& operator=(const AlDevice&) = delete;

 private:
  AlDevice(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}

  static std::shared_ptr<AlDevice> withContext(ALCdevice* device, const ALCint* attributes, std::string& logLine);

  ALCdevice* device_;
  ALCcontext* context_;
};

// The output opened on a thread of its own: the driver's start-up (tens of milliseconds on a
// busy machine) runs beside the window's instead of before the first frame. take() waits for
// it once and writes its log line.
class AlDeviceOpening {
 public:
  explicit AlDeviceOpening(int sources);
  ~AlDeviceOpening();  // waits for an opening never taken, and closes what it opened
  AlDeviceOpening(const AlDeviceOpening&) = delete;
  AlDeviceOpening& operator=(const AlDeviceOpening&) = delete;

  std::shared_ptr<AlDevice> take(Log& log);

 private:
  struct Opened {
    std::shared_ptr<AlDevice> device;
    std::string logLine;
  };
  std::future<Opened> opened_;
};

}  // namespace qv
