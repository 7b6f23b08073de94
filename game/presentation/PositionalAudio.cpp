#include "game/presentation/PositionalAudio.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvel {

double PositionalAudio::clampPan(double p) {
  if (std::isnan(p)) return 0.0;
  return std::clamp(p, -1.0, 1.0);
}

double PositionalAudio::clampPitch(double value) {
  if (std::isnan(value)) return 1.0;
  return std::clamp(value, kMinPitch, kMaxPitch);
}

qv::Vec3f PositionalAudio::panPosition(double p) {
  // -90 - 90 (1 + p) degrees: a half circle from the left through behind to the right.
  const double degrees = -90.0 + (1.0 + clampPan(p)) * -90.0;
  const double radians = degrees * std::numbers::pi / 180.0;
  return {static_cast<float>(std::sin(radians)), static_cast<float>(std::cos(radians)), 0.f};
}

void PositionalAudio::install() {
  audio_.setDistanceModel(sourceParameters());
  audio_.setListener(qv::Listener{});
  installed_ = true;
}

int PositionalAudio::play(const std::shared_ptr<qv::Sound>& sound, qv::PlayOptions options) {
  // The engine gives each new source the distance model set by install().
  return audio_.play(sound, std::move(options));
}

void PositionalAudio::pan(int channel, double value) {
  if (channel < 1 || channel > qv::Audio::kChannels) return;
  audio_.setSourcePosition(channel, panPosition(value));
}

void PositionalAudio::pitch(int channel, double value) {
  if (channel < 1 || channel > qv::Audio::kChannels) return;
  audio_.setPitch(channel, clampPitch(value));
}

}  // namespace quorvel
