#include "tools/assetgen/audio/PitchDetect.h"

#include <algorithm>
#include <cmath>

namespace assetgen::audio {

// YIN: the cumulative-mean-normalised difference function dips at the period; formants,
// which fool plain autocorrelation into octave errors, do not make it dip as deep.
double detectPitch(const std::vector<float>& samples, int sampleRate) {
  const std::size_t begin = samples.size() / 4;
  const std::size_t end = samples.size() - samples.size() / 4;
  const std::size_t minLag = static_cast<std::size_t>(sampleRate / 500);
  const std::size_t maxLag = static_cast<std::size_t>(sampleRate / 70);
  if (end <= begin || end - begin < 2 * maxLag) return 0.0;
  const std::size_t window = std::min<std::size_t>(end - begin - maxLag, static_cast<std::size_t>(sampleRate / 20));
  std::vector<double> normalised(maxLag + 2, 1.0);
  double running = 0.0;
  for (std::size_t lag = 1; lag <= maxLag + 1; ++lag) {
    double diff = 0.0;
    for (std::size_t i = begin; i < begin + window; ++i) {
      const double x = double(samples[i]) - samples[i + lag];
      diff += x * x;
    }
    running += diff;
    normalised[lag] = running > 0.0 ? diff * static_cast<double>(lag) / running : 1.0;
  }
  constexpr double kThreshold = 0.15;  // below this the lag is a period
  for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
    if (normalised[lag] < kThreshold) {
      while (lag + 1 <= maxLag && normalised[lag + 1] < normalised[lag]) ++lag;  // the dip's floor
      return static_cast<double>(sampleRate) / static_cast<double>(lag);
    }
  }
  return 0.0;  // unvoiced or too noisy to be a note
}

}  // namespace assetgen::audio
