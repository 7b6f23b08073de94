#include "engine/audio/Audio.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AlBuffer.h"
#include "engine/audio/AlDevice.h"
#include "engine/audio/AlSource.h"
#include "engine/audio/OggVorbisFacts.h"
#include "engine/audio/SoundFile.h"
#include "engine/core/Log.h"

namespace qv {

namespace {
constexpr double kMinPitch = 0.01;
constexpr double kMaxPitch = 8.0;
// Longer sounds are meant to stream; decoding them whole could take any amount of memory.
constexpr double kMaxWholeMs = 10.0 * 60.0 * 1000.0;

double clampVolume(double v) { return std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0); }
}  // namespace

Audio::Audio(Log& log, AudioOptions options, std::shared_ptr<AlDeviceOpening> opening) : log_(log) {
  for (int i = 0; i < kChannels; ++i) channels_[static_cast<std::size_t>(i)] = std::make_unique<Channel>(i + 1);
  if (!options.tryDevice) return;
  attach(opening ? opening->take(log_) : AlDevice::open(log_, kChannels));
}

Audio::Audio(Log& log, std::shared_ptr<AlDevice> device) : log_(log) {
  for (int i = 0; i < kChannels; ++i) channels_[static_cast<std::size_t>(i)] = std::make_unique<Channel>(i + 1);
  attach(std::move(device));
}

void Audio::attach(std::shared_ptr<AlDevice> device) {
  device_ = std::move(device);
  if (!device_) return;
  std::vector<std::unique_ptr<AlSource>> sources;
  for (int i = 0; i < kChannels; ++i) {
    sources.push_back(std::make_unique<AlSource>(device_));
    if (!sources.back()->valid()) {
      log_.write("Audio: the output device gives too few sources, playing silently");
      sources.clear();
      device_.reset();
      return;
    }
  }
  for (int i = 0; i < kChannels; ++i)
    channels_[static_cast<std::size_t>(i)]->attachSource(std::move(sources[static_cast<std::size_t>(i)]), device_);
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  applyListener();
  setDistanceModel(model_);
}

Audio::~Audio() {
  owed_.clear();
  for (auto& c : channels_) c->stop();
}

std::shared_ptr<Sound> Audio::loadSound(const std::string& path) {
  if (auto it = wholeSounds_.find(path); it != wholeSounds_.end())
    if (auto held = it->second.lock()) return held;
  auto sound = load(path, Sound::Kind::Whole);
  if (sound) wholeSounds_[path] = sound;
  return sound;
}

std::shared_ptr<Sound> Audio::loadSoundOnDemand(const std::string& path) {
  if (auto it = wholeSounds_.find(path); it != wholeSounds_.end())
    if (auto held = it->second.lock()) return held;
  auto sound = load(path, Sound::Kind::Whole, true);
  if (sound) wholeSounds_[path] = sound;
  return sound;
}

std::shared_ptr<Sound> Audio::loadStream(const std::string& path) { return load(path, Sound::Kind::Stream); }

std::shared_ptr<Sound> Audio::load(const std::string& path, Sound::Kind kind, bool decodeLater) {
  if (!device_ || decodeLater) {
    // Silent, or decoded when first played: the length is all that is needed now, and an
    // Ogg Vorbis file tells it without setting up a decoder.
    // Anything else, or a file that does not read cleanly, goes the decoder's way below,
    // which checks it and says what is wrong.
    if (auto facts = readOggVorbisFacts(path);
        facts && facts->sampleRate >= SoundFile::kMinRate && facts->sampleRate <= SoundFile::kMaxRate) {
      const int channels = facts->fileChannels == 2 ? 2 : 1;
      if (kind == Sound::Kind::Whole && 1000.0 * static_cast<double>(facts->frames) / facts->sampleRate > kMaxWholeMs) {
        log_.write("Audio: sound '" + path + "' is too long to load whole; open it as a stream");
        return nullptr;
      }
      auto sound = std::make_shared<Sound>(path, kind, facts->frames, facts->sampleRate, channels, nullptr, nullptr);
      sound->setDecodesOnFirstPlay(device_ != nullptr);
      return sound;
    }
  }
  auto file = SoundFile::open(path, log_);
  if (!file) return nullptr;
  std::int64_t frames = file->frames();
  const int rate = file->sampleRate();
  const int channels = file->channels();
  if (kind == Sound::Kind::Whole && file->durationMs() > kMaxWholeMs) {
    log_.write("Audio: sound '" + path + "' is too long to load whole; open it as a stream");
    return nullptr;
  }
  if (!device_) {
    // Silent: the header's length is all the bookkeeping needs.
    return std::make_shared<Sound>(path, kind, frames, rate, channels, nullptr, nullptr);
  }
  if (kind == Sound::Kind::Stream) {
    // The file is closed again: an open Ogg Vorbis decoder holds a couple of hundred KB of
    // tables, and a sound set has dozens of streams of which one or two play at a time.
    file.reset();
    auto stream = std::make_shared<Sound>(path, kind, frames, rate, channels, nullptr, nullptr);
    stream->setDecodesFromFile(true);
    return stream;
  }

  if (decodeLater) {
    auto sound = std::make_shared<Sound>(path, kind, frames, rate, channels, nullptr, nullptr);
    sound->setDecodesOnFirstPlay(true);
    return sound;
  }
  if (file->durationMs() > decodedWholeUpToMs_) {
    // Every second of sound decoded is about 90 KB held for the whole run, for a sound heard
    // now and then: it is decoded from the file each time it plays instead. Its first samples
    // are decoded now, so a file whose header reads but whose sound does not is refused here,
    // as a sound decoded whole would be.
    std::vector<std::int16_t> first;
    if (file->read(1024, first) == 0) {
      log_.write("Audio: sound '" + path + "' could not be decoded");
      return nullptr;
    }
    file.reset();
    auto sound = std::make_shared<Sound>(path, kind, frames, rate, channels, nullptr, nullptr);
    sound->setPlaysFromFile(true);
    return sound;
  }
  std::unique_ptr<AlBuffer> buffer;
  if (!decodeWhole(*file, path, buffer, frames)) return nullptr;
  return std::make_shared<Sound>(path, kind, frames, rate, channels, nullptr, std::move(buffer));
}

bool Audio::decodeWhole(SoundFile& file, const std::string& path, std::unique_ptr<AlBuffer>& buffer,
                        std::int64_t& frames) {
  std::vector<std::int16_t> samples;
  // The header's length is a hint only: a broken file may claim far more than it holds.
  samples.reserve(std::min<std::size_t>(static_cast<std::size_t>(file.frames()) * static_cast<std::size_t>(file.channels()),
                                        std::size_t{1} << 22));
  std::size_t got = 0;
  while (std::size_t n = file.read(65536, samples)) got += n;
  if (got == 0) {
    log_.write("Audio: sound '" + path + "' could not be decoded");
    return false;
  }
  buffer = std::make_unique<AlBuffer>(device_);
  if (!buffer->upload(samples.data(), got, file.channels(), file.sampleRate())) {
    log_.write("Audio: OpenAL refused the samples of '" + path + "'");
    buffer.reset();
    return false;
  }
  // A truncated file lasts as long as what could be decoded.
  frames = static_cast<std::int64_t>(got);
  return true;
}

void Audio::decodeOnFirstPlay(Sound& sound) {
  sound.setDecodesOnFirstPlay(false);  // one try: a file that fails stays silent
  auto file = SoundFile::open(sound.path(), log_);
  std::unique_ptr<AlBuffer> buffer;
  std::int64_t frames = sound.frames();
  if (file && (file->sampleRate() != sound.sampleRate() || file->channels() != sound.channels())) {
    log_.write("Audio: sound '" + sound.path() + "' is not the sound it was when loaded");
    file.reset();
  }
  if (file && decodeWhole(*file, sound.path(), buffer, frames)) sound.setBuffer(std::move(buffer), frames);
  else log_.write("Audio: sound '" + sound.path() + "' plays silently");
}

int Audio::play(const std::shared_ptr<Sound>& sound, PlayOptions options) {
  if (!sound) {
    log_.write("Audio: nothing to play (the sound did not load)");
    return 0;
  }
  int number = options.channel;
  if (number == 0) {
    number = findFreeChannel(1);
    if (number == 0) {
      log_.write("Audio: no free channel for '" + sound->path() + "'");
      return 0;
    }
  }
  Channel* c = channelAt(number);
  if (!c) {
    log_.write("Audio: no channel " + std::to_string(number) + " for '" + sound->path() + "'");
    return 0;
  }
  if (sound->isStream() && sound->streamChannel() != 0 && sound->streamChannel() != number) {
    log_.write("Audio: stream '" + sound->path() + "' already plays on channel " +
               std::to_string(sound->streamChannel()));
    return 0;
  }
  if (c->active()) stopChannel(*c);
  if (device_ && sound->decodesOnFirstPlay()) decodeOnFirstPlay(*sound);
  if (sound->decodesFromFile() && !sound->streamFile()) {
    // Opened for this play and closed when it ends.
    if (auto file = openForPlay(*sound, "stream")) sound->openStreamFile(std::move(file));
  }
  // A sound played from its file gets a decoder of its own for each play.
  std::unique_ptr<SoundFile> ownFile = device_ && sound->playsFromFile() ? openForPlay(*sound, "sound") : nullptr;
  std::optional<Fade> fadeIn;
  if (options.fadeInMs > 0.0) fadeIn = Fade{nowMs_, options.fadeInMs, 0.0, c->volume(), false, true};
  c->start(sound, options.loops < -1 ? 0 : options.loops, std::move(options.onComplete), model_, fadeIn,
           std::move(ownFile));
  return number;
}

std::unique_ptr<SoundFile> Audio::openForPlay(const Sound& sound, const char* what) {
  // A file gone or broken since it was loaded is heard as silence, its length still kept on
  // the clock.
  auto file = SoundFile::open(sound.path(), log_);
  if (file && (file->sampleRate() != sound.sampleRate() || file->channels() != sound.channels())) {
    log_.write(std::string("Audio: ") + what + " '" + sound.path() + "' is not the sound it was when loaded");
    file.reset();
  }
  if (!file) log_.write(std::string("Audio: ") + what + " '" + sound.path() + "' plays silently");
  return file;
}

void Audio::reserveChannels(int count) { reserved_ = std::clamp(count, 0, kChannels); }

int Audio::findFreeChannel(int from) const {
  for (int n = std::max(from, reserved_ + 1); n <= kChannels; ++n)
    if (!channelAt(n)->active()) return n;
  return 0;
}

void Audio::setVolume(double volume, int channel) {
  if (channel == 0) {
    master_ = clampVolume(volume);
    applyListener();
    return;
  }
  if (Channel* c = channelAt(channel)) c->setVolume(volume);
}

double Audio::volume(int channel) const {
  if (channel == 0) return master_;
  const Channel* c = channelAt(channel);
  return c ? c->volume() : 0.0;
}

void Audio::fadeTo(int channel, double ms, double volume) {
  const double target = clampVolume(volume);
  forChannels(channel, [&](Channel& c) {
    if (!(ms > 0.0)) {
      c.setVolume(target);
      return;
    }
    c.startFade({nowMs_, ms, c.volume(), target, false});
  });
}

void Audio::fadeOut(int channel, double ms) {
  forChannels(channel, [&](Channel& c) {
    if (!c.active()) return;
    if (!(ms > 0.0)) {
      c.setVolume(0.0);
      stopChannel(c);
      return;
    }
    c.startFade({nowMs_, ms, c.volume(), 0.0, true});
  });
}

void Audio::pause(int channel) { forChannels(channel, [](Channel& c) { c.pause(); }); }
void Audio::resume(int channel) { forChannels(channel, [](Channel& c) { c.resume(); }); }
void Audio::stop(int channel) { forChannels(channel, [&](Channel& c) { stopChannel(c); }); }
void Audio::rewind(int channel) { forChannels(channel, [](Channel& c) { c.rewind(); }); }

void Audio::rewind(Sound& stream) {
  if (Channel* c = channelAt(stream.streamChannel())) {
    c->rewind();
    return;
  }
  stream.rewind();
}

bool Audio::isChannelActive(int channel) const {
  const Channel* c = channelAt(channel);
  return c && c->active();
}
bool Audio::isChannelPlaying(int channel) const {
  const Channel* c = channelAt(channel);
  return c && c->playing();
}
bool Audio::isChannelPaused(int channel) const {
  const Channel* c = channelAt(channel);
  return c && c->paused();
}
std::shared_ptr<Sound> Audio::soundOn(int channel) const {
  const Channel* c = channelAt(channel);
  return c ? c->sound() : nullptr;
}

void Audio::setPitch(int channel, double pitch) {
  if (Channel* c = channelAt(channel)) c->setPitch(std::clamp(std::isfinite(pitch) ? pitch : 1.0, kMinPitch, kMaxPitch));
}
double Audio::pitch(int channel) const {
  const Channel* c = channelAt(channel);
  return c ? c->pitch() : 1.0;
}
void Audio::setSourcePosition(int channel, const Vec3f& position) {
  if (Channel* c = channelAt(channel)) c->setPosition(position);
}
Vec3f Audio::sourcePosition(int channel) const {
  const Channel* c = channelAt(channel);
  return c ? c->position() : Vec3f{};
}
double Audio::distanceGain(int channel) const {
  const Channel* c = channelAt(channel);
  return c ? model_.gainAt(separation(c->position(), listener_.position)) : 1.0;
}

void Audio::setListener(const Listener& listener) {
  listener_ = listener;
  applyListener();
}

void Audio::setDistanceModel(const DistanceModel& model) {
  model_ = model;
  for (auto& c : channels_) c->applyDistanceModel(model_);
}

void Audio::update(double nowMs) {
  const double dtMs = std::max(0.0, nowMs - nowMs_);
  nowMs_ = std::max(nowMs_, nowMs);
  stepFades();
  advanceChannels(dtMs);
  deliverCallbacks();
}

Channel* Audio::channelAt(int channel) {
  if (channel < 1 || channel > kChannels) return nullptr;
  return channels_[static_cast<std::size_t>(channel - 1)].get();
}
const Channel* Audio::channelAt(int channel) const {
  if (channel < 1 || channel > kChannels) return nullptr;
  return channels_[static_cast<std::size_t>(channel - 1)].get();
}

template <class F>
void Audio::forChannels(int channel, F&& fn) {
  if (channel == 0) {
    for (auto& c : channels_) fn(*c);
  } else if (Channel* c = channelAt(channel)) {
    fn(*c);
  }
}

void Audio::stopChannel(Channel& c) {
  if (auto fn = c.stop()) owed_.push_back({std::move(fn), c.number(), false});
}

void Audio::stepFades() {
  for (auto& c : channels_)
    if (c->stepFade(nowMs_)) stopChannel(*c);
}

void Audio::advanceChannels(double dtMs) {
  for (auto& c : channels_)
    if (c->advance(dtMs))
      if (auto fn = c->finish()) owed_.push_back({std::move(fn), c->number(), true});
}

// Callbacks may play, stop or fade anything; what they cause is delivered next frame, and
// one that throws leaves the rest queued.
void Audio::deliverCallbacks() {
  for (std::size_t n = owed_.size(); n > 0 && !owed_.empty(); --n) {
    Owed owed = std::move(owed_.front());
    owed_.pop_front();
    owed.fn(owed.channel, owed.completed);
  }
}

void Audio::applyListener() {
  if (!device_) return;
  const Listener& l = listener_;
  alListener3f(AL_POSITION, l.position.x, l.position.y, l.position.z);
  const ALfloat orientation[6] = {l.at.x, l.at.y, l.at.z, l.up.x, l.up.y, l.up.z};
  alListenerfv(AL_ORIENTATION, orientation);
  alListenerf(AL_GAIN, static_cast<ALfloat>(master_));
}

}  // namespace qv
