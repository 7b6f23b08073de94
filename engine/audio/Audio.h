#pragma once
// The game's audio: sounds and streams played on 32 numbered channels (1 to 32), over
// OpenAL Soft, decoded by libsndfile.
//
// Without an output device (headless, CI, a failed open, or tryDevice off) every channel
// keeps its bookkeeping on the game clock and makes no sound: a sound ends when its length
// has passed on the clock, loops and pauses included, and its callback arrives as it would
// with sound. Game logic never depends on the hardware.
//
// OpenAL's current context belongs to the whole process, so have one Audio with a device at
// a time (any number without).
//
// Time comes from outside: the engine loop calls update(nowMs) once a frame, before timers,
// with the game clock. Fades, the silent channels' ends and every onComplete callback run from
// update(), on the game thread.

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/Channel.h"
#include "engine/audio/DistanceModel.h"
#include "engine/audio/Sound.h"

namespace qv {

class AlDevice;
class AlDeviceOpening;
class Log;
class SoundFile;

struct AudioOptions {
  // Open the default OpenAL output. OpenAL Soft's own null backend (ALSOFT_DRIVERS=null)
  // counts as a device and plays in real time; pass false for game-clock bookkeeping.
  bool tryDevice = true;
};

struct PlayOptions {
  int channel = 0;         // 1..32; 0 picks the lowest free channel above the reserved ones
  int loops = 0;           // 0 once, -1 forever, n: n more times after the first
  double fadeInMs = 0.0;   // rises from silence to the channel's volume over this time
  Channel::OnComplete onComplete = nullptr;  // (channel, completed): false when stopped
};

class Audio {
 public:
  static constexpr int kChannels = 32;

  // Does not take ownership of the log, which must outlive the Audio.
  // opening: with tryDevice, the output already being opened (see AlDeviceOpening), taken
  // instead of opening one here.
  explicit Audio(Log& log, AudioOptions options = {}, std::shared_ptr<AlDeviceOpening> opening = nullptr);
  // Plays through the given device (a loopback device, say); nullptr plays silently.
  Audio(Log& log, std::shared_ptr<AlDevice> device);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  bool hasDevice() const { return device_ != nullptr; }

  // Decodes the whole file once. Loading a path that is already loaded (and still held by
  // someone) gives the same handle. nullptr, logged, when the file is missing or not sound.
  // With an output device, a sound longer than decodedWholeUpToMs() is not held decoded: each
  // play decodes it from its file while it plays (see Sound::playsFromFile), sounding the
  // same from its first sample. A file gone or broken by then plays silently, logged.
  std::shared_ptr<Sound> loadSound(const std::string& path);
  // Whole sounds up to this long (ms) are kept decoded; longer ones play from their file.
  // Applies to the sounds loaded after it is set.
  static constexpr double kDecodedWholeUpToMs = 1000.0;
  void setDecodedWholeUpToMs(double ms) { decodedWholeUpToMs_ = ms; }
  double decodedWholeUpToMs() const { return decodedWholeUpToMs_; }
  // The same, but with an output device only the file's header is read now: the sound is
  // decoded the first time it plays, and kept from then on. For large sets of short sounds
  // of which a game hears few (the voices of characters not chosen). A file that cannot be
  // decoded then is logged and plays silently, its length kept on the clock.
  std::shared_ptr<Sound> loadSoundOnDemand(const std::string& path);
  // Checks the file and reads its length; it is decoded a little at a time while it plays,
  // from the file opened again for each play (an idle stream holds no decoder). Every call
  // gives a stream of its own, and a stream plays on one channel at a time. nullptr, logged,
  // on failure. A stream whose file cannot be opened again when it is played is logged and
  // plays silently, its length kept on the clock.
  std::shared_ptr<Sound> loadStream(const std::string& path);

  // The channel the sound started on, or 0 (logged) when it could not play: no sound, no
  // free channel, a channel out of range, a stream already playing elsewhere. A sound
  // already on the named channel is stopped first (its callback says not completed).
  int play(const std::shared_ptr<Sound>& sound, PlayOptions options = {});

  // Channels 1..count are picked only when named. count is clamped to 0..32.
  void reserveChannels(int count);
  int reservedChannels() const { return reserved_; }
  // The lowest idle channel at or above from that is not reserved; 0 when there is none.
  int findFreeChannel(int from = 1) const;

  // Volume in [0, 1]. Channel 0 is the master volume, heard on top of every channel's own.
  // A channel's volume stays with the channel from one sound to the next.
  void setVolume(double volume, int channel = 0);
  double volume(int channel = 0) const;
  // Changes a channel's volume in a straight line over ms of game time (channel 0: every
  // channel). It does not stop the channel, even at 0.
  void fadeTo(int channel, double ms, double volume);
  // Fades to 0 over ms, then stops the channel (channel 0: every active channel). The
  // channel's volume stays at 0 afterwards.
  void fadeOut(int channel, double ms);

  // Channel 0 means every channel.
  void pause(int channel = 0);
  void resume(int channel = 0);
  void stop(int channel = 0);
  void rewind(int channel = 0);
  // Puts an idle stream back to its start (one that plays is rewound on its channel).
  void rewind(Sound& stream);

  bool isChannelActive(int channel) const;   // playing or paused
  bool isChannelPlaying(int channel) const;  // active and not paused
  bool isChannelPaused(int channel) const;
  std::shared_ptr<Sound> soundOn(int channel) const;  // nullptr when idle

  // Per-channel source controls; each play starts at pitch 1 at the origin.
  void setPitch(int channel, double pitch);  // clamped to 0.01..8
  double pitch(int channel) const;
  // OpenAL places mono sounds only: a stereo sound plays unpanned wherever it is put.
  void setSourcePosition(int channel, const Vec3f& position);
  Vec3f sourcePosition(int channel) const;
  // The factor distance gives a channel's source under the model, in (0, 1].
  double distanceGain(int channel) const;

  void setListener(const Listener& listener);
  const Listener& listener() const { return listener_; }
  // Applied to every source now and to each one started later.
  void setDistanceModel(const DistanceModel& model);
  const DistanceModel& distanceModel() const { return model_; }

  // Once a frame with the game clock (ms, never going back).
  void update(double nowMs);
  double nowMs() const { return nowMs_; }

 private:
  void attach(std::shared_ptr<AlDevice> device);
  Channel* channelAt(int channel);
  const Channel* channelAt(int channel) const;
  template <class F> void forChannels(int channel, F&& fn);
  void stopChannel(Channel& c);
  void stepFades();
  void advanceChannels(double dtMs);
  void deliverCallbacks();
  void applyListener();
  std::shared_ptr<Sound> load(const std::string& path, Sound::Kind kind, bool decodeLater = false);
  // Decodes the whole file into an OpenAL buffer; false, logged, when nothing decodes.
  bool decodeWhole(SoundFile& file, const std::string& path, std::unique_ptr<AlBuffer>& buffer,
                   std::int64_t& frames);
  void decodeOnFirstPlay(Sound& sound);
  // The file a stream or a sound played from its file is decoded from for this play; null,
  // logged, when it cannot be opened or is not the sound it was when loaded.
  std::unique_ptr<SoundFile> openForPlay(const Sound& sound, const char* what);

  Log& log_;
  std::shared_ptr<AlDevice> device_;
  std::array<std::unique_ptr<Channel>, kChannels> channels_;
  int reserved_ = 0;
  double master_ = 1.0;
  Listener listener_;
  DistanceModel model_;
  double nowMs_ = 0.0;
  double decodedWholeUpToMs_ = kDecodedWholeUpToMs;
  bool started_ = false;
  std::unordered_map<std::string, std::weak_ptr<Sound>> wholeSounds_;
  struct Owed {
    Channel::OnComplete fn;
    int channel;
    bool completed;
  };
  std::deque<Owed> owed_;
};

}  // namespace qv
