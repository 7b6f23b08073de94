#include "engine/audio/Channel.h"

#include <cassert>
#include <cmath>
#include <limits>

#include "engine/audio/AlBuffer.h"
#include "engine/audio/AlSource.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundFile.h"

namespace qv {

namespace {
// A stream keeps this many buffers of a quarter second each queued: a second of sound, so a
// slow frame or two never starves it.
constexpr int kStreamBuffers = 4;
constexpr int kStreamChunksPerSecond = 4;
// Queued copies of a whole sound that repeats a set number of times.
constexpr int kWholeCopiesQueued = 2;
// A sound played from its file starts with half a second decoded, so that its play costs
// the game thread little; the next update fills the rest.
constexpr int kFirstBuffersFromFile = 2;
}  // namespace

Channel::Channel(int number) : number_(number) {}

Channel::~Channel() {
  if (active()) stop();
}

void Channel::attachSource(std::unique_ptr<AlSource> source, const std::shared_ptr<AlDevice>& device) {
  assert(!active());
  source_ = std::move(source);
  streamBuffers_.clear();
  freeStreamBuffers_.clear();
  for (int i = 0; i < kStreamBuffers; ++i) {
    streamBuffers_.push_back(std::make_unique<AlBuffer>(device));
    freeStreamBuffers_.push_back(streamBuffers_.back()->id());
  }
  source_->setGain(volume_);
}

void Channel::start(std::shared_ptr<Sound> sound, int loops, OnComplete onComplete,
                    const DistanceModel& model, const std::optional<Fade>& fadeIn,
                    std::unique_ptr<SoundFile> ownFile) {
  assert(sound && !active());
  sound_ = std::move(sound);
  onComplete_ = std::move(onComplete);
  // A repeat count too large to add one to is as good as forever.
  plays_ = loops < 0 || loops == std::numeric_limits<int>::max() ? -1 : loops + 1;
  paused_ = false;
  endFade();
  pitch_ = 1.0;
  position_ = {};
  elapsedMs_ = 0.0;
  startOffsetMs_ = 0.0;
  if (sound_->isStream()) {
    sound_->setStreamChannel(number_);
    startOffsetMs_ = 1000.0 * static_cast<double>(sound_->streamFrame()) / sound_->sampleRate();
  }

  ownFile_ = std::move(ownFile);
  file_ = sound_->isStream() ? sound_->streamFile() : ownFile_.get();
  fromFile_ = sound_->isStream() || sound_->playsFromFile();
  onSource_ = source_ && (fromFile_ ? file_ != nullptr : sound_->buffer() != nullptr);
  if (fadeIn) startFade(*fadeIn);
  if (!onSource_) return;
  source_->setPitch(pitch_);
  source_->setPosition(position_);
  source_->setGain(volume_);
  applyDistanceModel(model);
  streamReadFrame_ = 0;
  if (sound_->isStream()) {
    streamReadFrame_ = sound_->streamFrame();
    file_->seek(streamReadFrame_);
  }
  resetQueue(sound_->isStream() ? kStreamBuffers : kFirstBuffersFromFile);
  source_->play();
}

Channel::OnComplete Channel::stop() {
  if (!active()) return {};
  if (sound_->isStream()) rememberStreamPosition();
  if (onSource_) {
    source_->stop();
    queuedStarts_.clear();
    freeStreamBuffers_.clear();
    for (auto& b : streamBuffers_) freeStreamBuffers_.push_back(b->id());
  }
  endFade();
  return finish();
}

Channel::OnComplete Channel::finish() {
  if (sound_ && sound_->isStream()) {
    sound_->setStreamChannel(0);
    if (sound_->decodesFromFile()) sound_->closeStreamFile();
  }
  sound_.reset();
  file_ = nullptr;
  ownFile_.reset();
  fromFile_ = false;
  paused_ = false;
  onSource_ = false;
  return std::move(onComplete_);
}

void Channel::pause() {
  if (!playing()) return;
  paused_ = true;
  if (onSource_) source_->pause();
}

void Channel::resume() {
  if (!paused()) return;
  paused_ = false;
  if (onSource_) source_->play();
}

void Channel::rewind() {
  if (!active()) return;
  elapsedMs_ = 0.0;
  startOffsetMs_ = 0.0;
  if (sound_->isStream()) sound_->rewind();
  if (!onSource_) return;
  source_->stop();
  queuedStarts_.clear();
  freeStreamBuffers_.clear();
  for (auto& b : streamBuffers_) freeStreamBuffers_.push_back(b->id());
  if (fromFile_) {
    streamReadFrame_ = 0;
    file_->seek(0);
  }
  resetQueue(kStreamBuffers);
  if (!paused_) source_->play();
}

bool Channel::advance(double dtMs) {
  if (!active() || paused_) return false;
  if (onSource_) return pumpSource();
  elapsedMs_ += dtMs * pitch_;
  if (plays_ < 0) return false;
  const double totalMs = plays_ * sound_->durationMs() - startOffsetMs_;
  if (elapsedMs_ < totalMs) return false;
  if (sound_->isStream()) sound_->rewind();
  return true;
}

void Channel::setVolume(double volume) {
  fade_.reset();
  volume_ = std::clamp(std::isfinite(volume) ? volume : 0.0, 0.0, 1.0);
  if (source_) source_->setGain(volume_);
}

void Channel::startFade(const Fade& fade) {
  fade_ = fade;
  volume_ = std::clamp(fade.from, 0.0, 1.0);
  if (source_) source_->setGain(volume_);
}

void Channel::endFade() {
  if (fade_ && fade_->fadeIn) {
    volume_ = std::clamp(fade_->to, 0.0, 1.0);
    if (source_) source_->setGain(volume_);
  }
  fade_.reset();
}

bool Channel::stepFade(double nowMs) {
  if (!fade_) return false;
  volume_ = std::clamp(fade_->volumeAt(nowMs), 0.0, 1.0);
  if (source_) source_->setGain(volume_);
  if (!fade_->doneAt(nowMs)) return false;
  const bool stopNow = fade_->stopAtEnd;
  fade_.reset();
  return stopNow;
}

void Channel::setPitch(double pitch) {
  assert(pitch > 0.0);
  pitch_ = pitch;
  if (onSource_) source_->setPitch(pitch_);
}

void Channel::setPosition(const Vec3f& position) {
  position_ = position;
  if (onSource_) source_->setPosition(position_);
}

void Channel::applyDistanceModel(const DistanceModel& model) {
  if (source_) source_->setDistanceModel(model);
}

// Queues the first buffers of a fresh pass through the sound.
void Channel::resetQueue(int mostBuffers) {
  drained_ = false;
  if (fromFile_) {
    streamPassesLeft_ = plays_ < 0 ? -1 : plays_ - 1;
  } else if (plays_ < 0) {
    source_->setLooping(sound_->buffer()->id());
    wholeCopiesLeft_ = 0;
    return;
  } else {
    wholeCopiesLeft_ = plays_;
  }
  fillQueue(mostBuffers);
}

// mostBuffers: how many free stream buffers to fill now, at most.
void Channel::fillQueue(int mostBuffers) {
  if (!fromFile_) {
    while (wholeCopiesLeft_ > 0 && static_cast<int>(queuedStarts_.size()) < kWholeCopiesQueued) {
      source_->queue(sound_->buffer()->id());
      queuedStarts_.push_back(0);
      --wholeCopiesLeft_;
    }
    return;
  }
  SoundFile& file = *file_;
  const auto chunk = static_cast<std::size_t>(std::max(1, file.sampleRate() / kStreamChunksPerSecond));
  for (int filled = 0; filled < mostBuffers && !drained_ && !freeStreamBuffers_.empty(); ++filled) {
    decoded_.clear();
    std::size_t got = file.read(chunk, decoded_);
    if (got == 0) {
      // The end of one pass: start the next, or stop feeding.
      if (streamPassesLeft_ == 0 || !file.seek(0)) {
        drained_ = true;
        break;
      }
      if (streamPassesLeft_ > 0) --streamPassesLeft_;
      streamReadFrame_ = 0;
      got = file.read(chunk, decoded_);
      if (got == 0) {  // nothing decodable at all
        drained_ = true;
        break;
      }
    }
    const unsigned id = freeStreamBuffers_.back();
    AlBuffer* buffer = nullptr;
    for (auto& b : streamBuffers_)
      if (b->id() == id) buffer = b.get();
    if (!buffer || !buffer->upload(decoded_.data(), got, file.channels(), file.sampleRate())) {
      drained_ = true;
      break;
    }
    freeStreamBuffers_.pop_back();
    source_->queue(id);
    queuedStarts_.push_back(streamReadFrame_);
    streamReadFrame_ += static_cast<std::int64_t>(got);
  }
}

bool Channel::pumpSource() {
  // The state is read before the unqueue: a source that stops between the two calls would
  // otherwise still hold its last buffer here, and play() below would hear it a second time.
  const bool stopped = source_->state() == AlSource::State::Stopped;
  for (unsigned id : source_->unqueueProcessed()) {
    if (!queuedStarts_.empty()) queuedStarts_.pop_front();
    if (fromFile_) freeStreamBuffers_.push_back(id);
  }
  fillQueue(kStreamBuffers);
  if (!stopped) return false;
  if (queuedStarts_.empty()) {
    if (sound_->isStream()) sound_->rewind();
    return true;
  }
  source_->play();  // ran dry before the refill: carry on
  return false;
}

// The frame of the sound being heard now.
std::int64_t Channel::heardFrame() const {
  if (!onSource_) {
    const double ms = startOffsetMs_ + elapsedMs_;
    return static_cast<std::int64_t>(std::floor(ms * sound_->sampleRate() / 1000.0));
  }
  if (queuedStarts_.empty()) return streamReadFrame_;
  return queuedStarts_.front() + source_->sampleOffset();
}

void Channel::rememberStreamPosition() { sound_->setStreamFrame(heardFrame()); }

}  // namespace qv
