/*
 * Owns one OpenAL buffer name from creation to deletion and copies 16-bit samples into it; id 0
 * means OpenAL gave none.
 */
#include "engine/audio/AlBuffer.h"

#include <AL/al.h>

#include <cassert>

namespace qv {

AlBuffer::AlBuffer(std::shared_ptr<AlDevice> device) : device_(std::move(device)) {
  // Clears an older error, so the check below answers for alGenBuffers alone.
  alGetError();
  ALuint id = 0;
  alGenBuffers(1, &id);
  id_ = alGetError() == AL_NO_ERROR ? id : 0;
}

AlBuffer::~AlBuffer() {
  if (id_ != 0) {
    ALuint id = id_;
    alDeleteBuffers(1, &id);
  }
}

bool AlBuffer::upload(const std::int16_t* samples, std::size_t frames, int channels, int rate) {
  assert(channels == 1 || channels == 2);
  if (id_ == 0) return false;
  alGetError();
  const ALenum format = channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  // OpenAL wants bytes: 1024 stereo frames give 1024 * 2 * 2 = 4096.
  const auto bytes = static_cast<ALsizei>(frames * static_cast<std::size_t>(channels) * sizeof(std::int16_t));
  alBufferData(id_, format, samples, bytes, rate);
  return alGetError() == AL_NO_ERROR;
}

}  // namespace qv
