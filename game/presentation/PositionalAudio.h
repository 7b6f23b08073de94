#pragma once
// The game's layer over the engine's audio: every sound starts with the same distance
// parameters, and a playing source can be panned on a half circle round the listener or
// pitched. A source is the channel it plays on (1..32).
//
// Pan places the source on a circle of radius 1, inside the reference distance of 2, so the
// distance model never makes it quieter: pan moves the direction only.

#include <memory>

#include "engine/audio/Audio.h"
#include "engine/audio/DistanceModel.h"

namespace quorvel {

class PositionalAudio {
 public:
  static constexpr double kMinPitch = 0.01;
  static constexpr double kMaxPitch = 8.0;

  // Does not take ownership of the audio, which must outlive this wrapper.
  explicit PositionalAudio(qv::Audio& audio) : audio_(audio) {}
  PositionalAudio(const PositionalAudio&) = delete;
  PositionalAudio& operator=(const PositionalAudio&) = delete;

  // The parameters every source gets: rolloff 1, reference distance 2, maximum distance 4,
  // clamped inverse distance.
  static qv::DistanceModel sourceParameters() { return {1.f, 2.f, 4.f}; }
  // Where pan value p (clamped to -1..1) puts a source: -1 (-1, 0, 0) full left, 0 (0, -1, 0)
  // centre behind the listener, 1 (1, 0, 0) full right.
  static qv::Vec3f panPosition(double p);
  static double clampPan(double p);
  static double clampPitch(double value);

  // Sets the source parameters for every source from now on and stands the listener at the
  // origin facing +y with +z up. Called once at start-up.
  void install();
  bool installed() const { return installed_; }

  // Plays through the engine; the channel (the new sound's source), or 0 when it could not
  // play (the engine logs why). Does not take ownership beyond the engine's own share.
  int play(const std::shared_ptr<qv::Sound>& sound, qv::PlayOptions options = {});

  // value clamped to -1..1; a channel out of range is ignored.
  void pan(int channel, double value);
  // value clamped to 0.01..8: the source's playback speed factor.
  void pitch(int channel, double value);

  qv::Audio& audio() { return audio_; }

 private:
  qv::Audio& audio_;
  bool installed_ = false;
};

}  // namespace quorvel
