#pragma once
// One numbered channel: what plays on it, how often, how loud, at what pitch and where.
// A channel with an OpenAL source plays through it and learns of the end from the source;
// without one (no output device) it keeps the same bookkeeping on the game clock, silently,
// each pass of the sound lasting its frame count over its rate, divided by the pitch.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/DistanceModel.h"
#include "engine/audio/Fade.h"

namespace qv {

class AlBuffer;
class AlDevice;
class AlSource;
class Sound;
class SoundFile;

class Channel {
 public:
  // Called on the game thread: completed is true when the sound ended on its own, false when
  // it was stopped (by stop, a fade-out, or another sound started on the channel).
  using OnComplete = std::function<void(int channel, bool completed)>;

  explicit Channel(int number);
  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  // Gives the channel a source to play through, and the device to make stream buffers in.
  void attachSource(std::unique_ptr<AlSource> source, const std::shared_ptr<AlDevice>& device);

  int number() const { return number_; }

  // Starts the sound from its beginning (a stream from where it was left). loops: 0 once,
  // -1 forever, n repeats n more times; fadeIn, when given, runs from the first sample.
  // ownFile: for a sound played from its file, the file opened for this play (null plays it
  // silently). The channel must be idle (stop it first).
  void start(std::shared_ptr<Sound> sound, int loops, OnComplete onComplete,
             const DistanceModel& model, const std::optional<Fade>& fadeIn = std::nullopt,
             std::unique_ptr<SoundFile> ownFile = nullptr);
  // Ends playback without a callback; returns the callback owed (with completed = false).
  OnComplete stop();
  void pause();
  void resume();
  // Back to the beginning with the full loop count; a paused channel stays paused.
  void rewind();

  // Moves playback on by dtMs of game time. True when the sound has just ended on its own;
  // then finish() hands over the callback owed (with completed = true).
  bool advance(double dtMs);
  OnComplete finish();

  bool active() const { return sound_ != nullptr; }
  bool paused() const { return sound_ && paused_; }
  bool playing() const { return sound_ && !paused_; }
  const std::shared_ptr<Sound>& sound() const { return sound_; }

  // Volume in [0, 1]; setting it ends a running fade.
  void setVolume(double volume);
  double volume() const { return volume_; }
  void startFade(const Fade& fade);
  // Applies the running fade at that time; true when a fade-out has just reached its end.
  bool stepFade(double nowMs);

  void setPitch(double pitch);  // playback speed factor, > 0
  double pitch() const { return pitch_; }
  void setPosition(const Vec3f& position);
  const Vec3f& position() const { return position_; }
  void applyDistanceModel(const DistanceModel& model);

 private:
  void endFade();
  void resetQueue(int mostBuffers);
  void fillQueue(int mostBuffers);
  bool pumpSource();  // true when the source has played everything
  std::int64_t heardFrame() const;
  void rememberStreamPosition();

  int number_;
  std::shared_ptr<Sound> sound_;
  OnComplete onComplete_;
  int plays_ = 1;  // passes in all, -1 forever
  bool paused_ = false;

  double volume_ = 1.0;
  std::optional<Fade> fade_;
  double pitch_ = 1.0;
  Vec3f position_{};

  // Without a source: game time played (times the pitch) since the start.
  double elapsedMs_ = 0.0;
  double startOffsetMs_ = 0.0;  // a stream that carried on from where it was stopped

  // With a source.
  std::unique_ptr<AlSource> source_;
  std::vector<std::unique_ptr<AlBuffer>> streamBuffers_;
  std::vector<unsigned> freeStreamBuffers_;
  std::deque<std::int64_t> queuedStarts_;  // first frame of each queued buffer
  bool onSource_ = false;
  int wholeCopiesLeft_ = 0;  // passes of a whole sound not yet queued
  int streamPassesLeft_ = 0;  // passes of a stream after the one being decoded, -1 forever
  // Fed from a file while it plays: a stream's own, or this play's of a sound played from
  // its file (ownFile_).
  bool fromFile_ = false;
  SoundFile* file_ = nullptr;
  std::unique_ptr<SoundFile> ownFile_;
  std::int64_t streamReadFrame_ = 0;
  bool drained_ = false;
  std::vector<std::int16_t> decoded_;
};

}  // namespace qv
