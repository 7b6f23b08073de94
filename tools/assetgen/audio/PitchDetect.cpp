#include "tools/assetgen/audio/PitchDetect.h"

#include <algorithm>
#include <cmath>

namespace assetgen::audio {

double detectPitch(const std::vector<float>& samples, int sampleRate) {
  const std::size_t begin = samples.size() / 4;
  const std::size_t end = samples.size() - samples.size() / 4;
  const std::size_t minLag = static_cast<std::size_t>(sampleRate / 500);
  const std::size_t maxLag = static_cast<std::size_t>(sampleRate / 70);
  if (end <= begin || end - begin < 2 * maxLag) return 0.0;
  const std::size_t window = end - begin - maxLag;
  double energy = 0.0;
  for (std::size_t i = begin; i < begin + window; ++i) energy += double(samples[i]) * samples[i];
  if (energy <= 0.0) return 0.0;
  std::vector<double> sums(maxLag + 1, 0.0);
  double best = 0.0;
  for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
    double sum = 0.0;
    for (std::size_t i = begin; i < begin + window; ++i) sum += double(samples[i]) * samples[i + lag];
    sums[lag] = sum;
    best = std::max(best, sum);
  }
  // Weakly periodic material (noise) is not a note.
  if (best < 0.3 * energy) return 0.0;
  // Multiples of the period correlate almost as well: take the first peak close to the best,
  // so the note is not heard an octave low.
  std::size_t bestLag = 0;
  for (std::size_t lag = minLag + 1; lag < maxLag; ++lag) {
    if (sums[lag] >= 0.9 * best && sums[lag] >= sums[lag - 1] && sums[lag] >= sums[lag + 1]) {
      bestLag = lag;
      break;
    }
  }
  if (bestLag == 0) return 0.0;
  return static_cast<double>(sampleRate) / static_cast<double>(bestLag);
}

}  // namespace assetgen::audio
