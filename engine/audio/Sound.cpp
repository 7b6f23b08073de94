/*
 * Keeps what a loaded sound owns, its open file and its decoded buffer, along with the frame a
 * stream resumes from.
 */
#include "engine/audio/Sound.h"

#include "engine/audio/AlBuffer.h"
#include "engine/audio/SoundFile.h"

namespace qv {

Sound::Sound(std::string path, Kind kind, std::int64_t frames, int sampleRate, int channels,
             std::unique_ptr<SoundFile> streamFile, std::unique_ptr<AlBuffer> buffer)
    : path_(std::move(path)),
      kind_(kind),
      frames_(frames),
      rate_(sampleRate),
      channels_(channels),
      streamFile_(std::move(streamFile)),
      buffer_(std::move(buffer)) {}

Sound::~Sound() = default;

void Sound::openStreamFile(std::unique_ptr<SoundFile> file) { streamFile_ = std::move(file); }

void Sound::setBuffer(std::unique_ptr<AlBuffer> buffer, std::int64_t frames) {
  buffer_ = std::move(buffer);
  frames_ = frames;
}

void Sound::closeStreamFile() { streamFile_.reset(); }

void Sound::setStreamFrame(std::int64_t frame) {
  // Wraps into [0, frames_): with 100 frames, 250 becomes 50 and -30 becomes 70, since adding
  // frames_ undoes C++'s negative remainder. Without frames it is 0.
  streamFrame_ = frames_ > 0 ? ((frame % frames_) + frames_) % frames_ : 0;
}

}  // namespace qv
