/*
 * Opens an OpenAL device, real or loopback, and pairs it with a context made current for the
 * process. Both ways of opening end in withContext, which either hands back a shared owner of the
 * two or closes the device. AlDeviceOpening runs the real opening on another thread and carries
 * its log line in the future, so the log is written by whoever calls take().
 */
#include "engine/audio/AlDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <string>

#include "engine/core/Log.h"

namespace qv {

std::shared_ptr<AlDevice> AlDevice::open(Log& log, int sources) {
  std::string line;
  auto device = open(sources, line);
  log.write(line);
  return device;
}

std::shared_ptr<AlDevice> AlDevice::open(int sources, std::string& logLine) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    logLine = "Audio: no output device, playing silently";
    return nullptr;
  }
  // The context makes a voice's mixing state for every source it may be asked for: ask for
  // the sources the game holds and no effect sends, which it never uses. (OpenAL Soft 1.19
  // still makes 256 voices, about 7.8 MB, whatever is asked; later versions make them as
  // sources play.)
  const ALCint attributes[] = {ALC_MONO_SOURCES, sources, ALC_STEREO_SOURCES, 0, ALC_MAX_AUXILIARY_SENDS, 0, 0};
  auto opened = withContext(device, attributes, logLine);
  if (!opened) return nullptr;
  const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  logLine = std::string("Audio: output device ") + (name ? name : "(unnamed)");
  return opened;
}

std::shared_ptr<AlDevice> AlDevice::openLoopback(int sources, int rate, std::string& logLine) {
  // The loopback entry point is an extension, looked up by name; a null result takes the same path
  // as a device that would not open.
  auto openLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  ALCdevice* device = openLoop ? openLoop(nullptr) : nullptr;
  if (!device) {
    logLine = "Audio: no loopback device";
    return nullptr;
  }
  // Key and value pairs, closed by a single 0. The format asked for here, mono float, is what
  // makes one float per frame in render().
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, rate, ALC_MONO_SOURCES, sources, ALC_STEREO_SOURCES, 0,
                               ALC_MAX_AUXILIARY_SENDS, 0, 0};
  auto opened = withContext(device, attributes, logLine);
  if (opened) logLine = "Audio: loopback device at " + std::to_string(rate) + " Hz";
  return opened;
}

// Takes over the device: on failure it is closed here and logLine is set, so callers just return
// nullptr and must not close it again.
std::shared_ptr<AlDevice> AlDevice::withContext(ALCdevice* device, const ALCint* attributes, std::string& logLine) {
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
    logLine = "Audio: could not create an OpenAL context, playing silently";
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  return std::shared_ptr<AlDevice>(new AlDevice(device, context));
}

void AlDevice::render(float* out, int frames) {
  static const auto renderSamples =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (renderSamples && frames > 0) renderSamples(device_, out, frames);
}

AlDevice::~AlDevice() {
  // A context must not be current when it is destroyed. The test leaves another device's context
  // current if one has replaced ours.
  if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

AlDeviceOpening::AlDeviceOpening(int sources)
    : opened_(std::async(std::launch::async, [sources] {
        Opened o;
        o.device = AlDevice::open(sources, o.logLine);
        return o;
      })) {}

AlDeviceOpening::~AlDeviceOpening() {
  // A future already emptied by take() has nothing to wait for, and waiting on it would be
  // undefined.
  if (opened_.valid()) opened_.wait();
}

std::shared_ptr<AlDevice> AlDeviceOpening::take(Log& log) {
  if (!opened_.valid()) return nullptr;  // taken already
  // get() blocks until the opening ends and leaves the future invalid, which is how a second
  // take() is recognised.
  Opened o = opened_.get();
  log.write(o.logLine);
  return o.device;
}

}  // namespace qv
