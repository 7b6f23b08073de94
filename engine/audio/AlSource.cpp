/*
 * Drives one OpenAL source name, which plays either a single looping buffer or a queue that the
 * caller refills. For streaming, buffers go in through queue(), come back from unqueueProcessed()
 * once played, and can then be filled again. stop() returns the source to a state where either way
 * of playing can begin.
 */
#include "engine/audio/AlSource.h"

#include <AL/al.h>

#include "engine/audio/DistanceModel.h"

namespace qv {

AlSource::AlSource(std::shared_ptr<AlDevice> device) : device_(std::move(device)) {
  alGetError();
  ALuint id = 0;
  alGenSources(1, &id);
  id_ = alGetError() == AL_NO_ERROR ? id : 0;
}

AlSource::~AlSource() {
  if (id_ == 0) return;
  // Detaches the buffers first, since OpenAL refuses to delete a buffer still attached to a
  // source.
  stop();
  ALuint id = id_;
  alDeleteSources(1, &id);
}

void AlSource::play() { alSourcePlay(id_); }
void AlSource::pause() { alSourcePause(id_); }

void AlSource::stop() {
  alSourceStop(id_);
  alSourcei(id_, AL_LOOPING, AL_FALSE);
  // Buffer 0 empties the whole queue, played or not. OpenAL refuses this on a playing or paused
  // source, so the stop has to come first.
  alSourcei(id_, AL_BUFFER, 0);
}

void AlSource::setLooping(unsigned buffer) {
  // Setting a buffer directly makes the source static, and queue() is refused until stop()
  // detaches it.
  alSourcei(id_, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(id_, AL_LOOPING, AL_TRUE);
}

void AlSource::queue(unsigned buffer) {
  ALuint b = buffer;
  alSourceQueueBuffers(id_, 1, &b);
}

std::vector<unsigned> AlSource::unqueueProcessed() {
  ALint processed = 0;
  alGetSourcei(id_, AL_BUFFERS_PROCESSED, &processed);
  std::vector<unsigned> done;
  if (processed <= 0) return done;
  std::vector<ALuint> ids(static_cast<std::size_t>(processed));
  alSourceUnqueueBuffers(id_, processed, ids.data());
  done.assign(ids.begin(), ids.end());
  return done;
}

AlSource::State AlSource::state() const {
  // Stays AL_STOPPED if the query fails, so a source without a name reads as Stopped.
  ALint s = AL_STOPPED;
  alGetSourcei(id_, AL_SOURCE_STATE, &s);
  switch (s) {
    case AL_INITIAL: return State::Initial;
    case AL_PLAYING: return State::Playing;
    case AL_PAUSED: return State::Paused;
    default: return State::Stopped;
  }
}

int AlSource::sampleOffset() const {
  ALint offset = 0;
  alGetSourcei(id_, AL_SAMPLE_OFFSET, &offset);
  return offset;
}

void AlSource::setGain(double gain) { alSourcef(id_, AL_GAIN, static_cast<ALfloat>(gain)); }
void AlSource::setPitch(double pitch) { alSourcef(id_, AL_PITCH, static_cast<ALfloat>(pitch)); }

void AlSource::setPosition(const Vec3f& p) { alSource3f(id_, AL_POSITION, p.x, p.y, p.z); }

void AlSource::setDistanceModel(const DistanceModel& model) {
  alSourcef(id_, AL_ROLLOFF_FACTOR, model.rolloffFactor);
  alSourcef(id_, AL_REFERENCE_DISTANCE, model.referenceDistance);
  alSourcef(id_, AL_MAX_DISTANCE, model.maxDistance);
}

}  // namespace qv
