#include "engine/audio/AlDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <string>

#include "engine/core/Log.h"

namespace qv {

std::shared_ptr<AlDevice> AlDevice::open(Log& log) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    log.write("Audio: no output device, playing silently");
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
    log.write("Audio: could not create an OpenAL context, playing silently");
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  log.write(std::string("Audio: output device ") + (name ? name : "(unnamed)"));
  return std::shared_ptr<AlDevice>(new AlDevice(device, context));
}

AlDevice::~AlDevice() {
  if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

}  // namespace qv
