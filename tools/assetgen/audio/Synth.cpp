/*
 * Builds sounds as float buffers and reshapes them in place. Generators such as tone and fmNote
 * size a Signal from a length in seconds and compute it sample by sample; filters, saturation,
 * reverb and echo then rewrite that buffer. The three filters share runFilter, while reverb and
 * echo share withTail, which lets their decay either lengthen the sound or fold back into a loop.
 * The normalise methods measure the buffer as it stands, so they belong after steps that change
 * its level.
 */
#include "tools/assetgen/audio/Synth.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace assetgen::audio {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Rounds to the nearest sample, so 0.01 s gives 441. Zero and negative times give 0, which keeps
// the unsigned result from wrapping.
std::size_t toSamples(double seconds) {
  return seconds <= 0.0 ? 0 : static_cast<std::size_t>(std::lround(seconds * kSampleRate));
}

// Topology-preserving state-variable filter: stable under fast cutoff changes.
class StateVariableFilter {
 public:
  // The cutoff is held between 10 Hz and 45 % of the sample rate (19845 Hz) because tan() runs off
  // to infinity at half the rate. Only the coefficients change here; the integrator state stays,
  // so the cutoff can move in mid-signal without a restart.
  void set(double cutoffHz, double resonance) {
    const double fc = std::clamp(cutoffHz, 10.0, kSampleRate * 0.45);
    const double g = std::tan(std::numbers::pi * fc / kSampleRate);
    k_ = 1.0 / std::max(resonance, 0.05);
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }
  struct Out { double low, band, high; };
  // Advances both integrators by one sample and derives all three outputs from the same state. The
  // high output is what remains of the input after the damped band and the low part are taken
  // away.
  Out step(double v0) {
    const double v3 = v0 - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return {v2, v1, v0 - k_ * v1 - v2};
  }

 private:
  double k_ = 1.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0, ic1_ = 0.0, ic2_ = 0.0;
};

enum class FilterOut { Low, Band, High };

void runFilter(Signal& s, const TimeFunction& cutoffHz, double resonance, FilterOut which) {
  StateVariableFilter f;
  constexpr std::size_t kControlBlock = 32;  // cutoff is re-read every 32 samples
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Computing tan() for each sample would be costly; 32 samples are about 0.7 ms, short enough
    // for a sweep to sound smooth. Index 0 passes the test too, so the coefficients are set before
    // the first step.
    if (i % kControlBlock == 0) f.set(cutoffHz(static_cast<double>(i) / kSampleRate), resonance);
    const auto out = f.step(s[i]);
    s[i] = static_cast<float>(which == FilterOut::Low ? out.low
                              : which == FilterOut::Band ? out.band : out.high);
  }
}

// Runs `process` over the signal plus `tailSeconds` of silence and folds the tail back onto
// the start when wrapping, otherwise keeps it as a longer signal.
template <typename Process>
void withTail(Signal& s, double tailSeconds, bool wrap, Process process) {
  const std::size_t original = s.size();
  std::vector<float> buf = s.samples();
  buf.resize(original + toSamples(tailSeconds), 0.0f);
  process(buf);
  if (wrap && original > 0) {
    // The modulo lets a tail longer than the loop go round several times: with 100 original
    // samples, sample 250 is added to sample 50.
    for (std::size_t i = original; i < buf.size(); ++i) buf[i % original] += buf[i];
    buf.resize(original);
  }
  s.samples() = std::move(buf);
}

}  // namespace

// A state of zero would stay zero through these shifts. The constructor's + 1 makes seed 0 start
// from 1. The shift amounts and their order determine each recipe's noise, so changing them
// changes the rendered sounds.
std::uint64_t SynthRandom::next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 7;
  state_ ^= state_ << 17;
  return state_;
}

// Keeps the top 53 bits, as many as a double holds exactly, so the largest result is just under 1
// and never rounds up to it.
double SynthRandom::unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
double SynthRandom::between(double lo, double hi) { return lo + (hi - lo) * unit(); }
int SynthRandom::pick(int count) {
  assert(count > 0);
  return static_cast<int>(next() % static_cast<std::uint64_t>(count));
}

// The generator is advanced only for Noise; the other shapes depend on phase and pulse width
// alone. A square of width 0.25 swings between 1.5 and -0.5, which averages zero but peaks above
// full scale.
float waveAt(Wave wave, double phase, SynthRandom& rng, double pulseWidth) {
  // floor() rather than truncation also handles negative phases: -0.25 becomes 0.75.
  const double p = phase - std::floor(phase);
  switch (wave) {
    case Wave::Sine: return static_cast<float>(std::sin(kTwoPi * p));
    // Shifted so a narrow pulse has no DC: its mean would eat headroom and thump on stop.
    case Wave::Square: return static_cast<float>((p < pulseWidth ? 1.0 : -1.0) - (2.0 * pulseWidth - 1.0));
    case Wave::Saw: return static_cast<float>(2.0 * p - 1.0);
    case Wave::Triangle: return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
    case Wave::Noise: return rng.noise();
  }
  return 0.0f;
}

double Envelope::at(double t) const {
  if (t < 0.0) return 0.0;
  auto level = [&](double u) {
    if (u < attack) return attack > 0.0 ? u / attack : 1.0;
    const double d = u - attack;
    // Decays toward sustain with time constant decay/4 (about -35 dB after `decay`).
    return sustain + (1.0 - sustain) * std::exp(-4.0 * d / std::max(decay, 1e-4));
  };
  if (t < hold) return level(t);
  // The release falls in a straight line from the level reached at `hold`, not from the sustain
  // level. With attack 0.1 and hold 0.05 the note has only risen to 0.5, and it fades from there
  // without a jump. A release of 0 ends the note at once.
  const double r = t - hold;
  if (r >= release) return 0.0;
  return level(hold) * (1.0 - r / std::max(release, 1e-4));
}

Signal::Signal(double seconds) : samples_(toSamples(seconds), 0.0f) {}

void Signal::mix(const Signal& other, double atSeconds, float gain, bool wrap) {
  const std::ptrdiff_t start = std::lround(atSeconds * kSampleRate);
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(size());
  // An empty target has no room to mix into, and the wrap below would divide by zero.
  if (n == 0) return;
  for (std::size_t i = 0; i < other.size(); ++i) {
    std::ptrdiff_t j = start + static_cast<std::ptrdiff_t>(i);
    if (wrap) {
      // In C++ the remainder of a negative number is negative, hence the correction on the next
      // line. In a loop of 100 samples, position 105 lands on 5 and position -3 on 97.
      j %= n;
      if (j < 0) j += n;
    } else if (j < 0 || j >= n) {
      continue;
    }
    samples_[static_cast<std::size_t>(j)] += other[i] * gain;
  }
}

void Signal::removeDc() {
  if (samples_.empty()) return;
  // Summed in double, since a float total over a long track would lose the small samples.
  double sum = 0.0;
  for (float v : samples_) sum += v;
  const float mean = static_cast<float>(sum / static_cast<double>(samples_.size()));
  for (float& v : samples_) v -= mean;
}

void Signal::scale(float gain) {
  for (float& v : samples_) v *= gain;
}

float Signal::peak() const {
  float p = 0.0f;
  for (float v : samples_) p = std::max(p, std::fabs(v));
  return p;
}

double Signal::rms() const {
  if (samples_.empty()) return 0.0;
  double sum = 0.0;
  for (float v : samples_) sum += static_cast<double>(v) * v;
  return std::sqrt(sum / static_cast<double>(samples_.size()));
}

// Silence is left alone, as no gain could raise it. For -6 dB the target is about 0.501, so a peak
// of 0.25 is roughly doubled.
void Signal::normalise(double peakDb) {
  const float p = peak();
  if (p <= 0.0f) return;
  scale(static_cast<float>(std::pow(10.0, peakDb / 20.0) / p));
}

void Signal::normaliseRms(double rmsDb, double ceilingDb) {
  const double r = rms();
  const float p = peak();
  if (r <= 0.0 || p <= 0.0f) return;
  const double byRms = std::pow(10.0, rmsDb / 20.0) / r;
  const double byPeak = std::pow(10.0, ceilingDb / 20.0) / p;
  // The smaller gain wins, so the ceiling takes priority over loudness. With RMS 0.1, peak 0.8 and
  // targets of -14 and -1 dB, the RMS asks for about 2.0 but the peak allows only 1.11.
  scale(static_cast<float>(std::min(byRms, byPeak)));
}

// Each fade is limited to the signal's length. On a very short sound the two may overlap, and the
// shared samples are then multiplied by both ramps.
void Signal::fadeEdges(double inMs, double outMs) {
  const std::size_t in = std::min(size(), toSamples(inMs / 1000.0));
  const std::size_t out = std::min(size(), toSamples(outMs / 1000.0));
  for (std::size_t i = 0; i < in; ++i) samples_[i] *= static_cast<float>(i) / in;
  for (std::size_t i = 0; i < out; ++i) samples_[size() - 1 - i] *= static_cast<float>(i) / out;
}

void Signal::makeLoop(double loopSeconds, double crossSeconds) {
  const std::size_t loop = toSamples(loopSeconds);
  const std::size_t cross = toSamples(crossSeconds);
  assert(size() >= loop + cross && cross > 0);
  // Equal-power crossfade: the start fades in while what follows the loop point fades out,
  // so the sample after the last one is (nearly) the first one.
  for (std::size_t i = 0; i < cross; ++i) {
    const double x = static_cast<double>(i) / cross;
    const double in = std::sin(x * std::numbers::pi / 2.0);
    const double out = std::cos(x * std::numbers::pi / 2.0);
    // At i = 0 this yields the old sample at the loop point, the one that originally followed the
    // last sample kept. That is what makes the jump back inaudible. The tail must be read before
    // resize() drops it.
    samples_[i] = static_cast<float>(samples_[i] * in + samples_[loop + i] * out);
  }
  samples_.resize(loop);
}

Signal tone(double seconds, Wave wave, const TimeFunction& hz, const TimeFunction& gain,
            std::uint64_t seed, double pulseWidth) {
  Signal s(seconds);
  SynthRandom rng(seed);
  double phase = 0.0;
  float held = 0.0f;
  double noisePhase = 0.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double f = hz(t);
    float v;
    if (wave == Wave::Noise) {
      // Sample-and-hold noise at the given rate: pitched "crunch" for chip drums.
      noisePhase += f / kSampleRate;
      // The first sample draws a value at once, otherwise the sound would open with the initial
      // zero. Keeping the fractional phase preserves the average rate: at 4410 Hz a value is held
      // for about ten samples.
      if (noisePhase >= 1.0 || i == 0) {
        noisePhase -= std::floor(noisePhase);
        held = rng.noise();
      }
      v = held;
    } else {
      v = waveAt(wave, phase, rng, pulseWidth);
    }
    // Adding up the frequency step by step, instead of multiplying it by the time, keeps the wave
    // continuous when hz changes. It comes after the sample is taken, so a tone starts at phase 0.
    phase += f / kSampleRate;
    s[i] = static_cast<float>(v * gain(t));
  }
  return s;
}

// The buffer is as long as hold plus release, so the caller must set `hold`: its default of 1e9
// seconds would ask for an impossible allocation.
Signal note(double hz, Wave wave, const Envelope& env, std::uint64_t seed, double pulseWidth) {
  return tone(env.length(), wave, [hz](double) { return hz; },
              [&env](double t) { return env.at(t); }, seed, pulseWidth);
}

Signal fmNote(double hz, double ratio, double index, const Envelope& env) {
  Signal s(env.length());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double e = env.at(t);
    // The envelope scales the modulation as well as the loudness, so the overtones fade along with
    // the note. Multiplying by t directly is fine here because the frequency is constant.
    const double mod = index * e * std::sin(kTwoPi * hz * ratio * t);
    s[i] = static_cast<float>(e * std::sin(kTwoPi * hz * t + mod));
  }
  return s;
}

Signal noiseBurst(double seconds, const Envelope& env, double lowHz, double highHz,
                  std::uint64_t seed) {
  Signal s(seconds);
  SynthRandom rng(seed);
  for (std::size_t i = 0; i < s.size(); ++i) {
    s[i] = static_cast<float>(rng.noise() * env.at(static_cast<double>(i) / kSampleRate));
  }
  // A bound of zero or less skips its filter, so a burst can be open at either end. The envelope
  // is already applied, so the filters also smooth its edges.
  if (highHz > 0.0) lowPass(s, [highHz](double) { return highHz; });
  if (lowHz > 0.0) highPass(s, lowHz);
  return s;
}

void lowPass(Signal& s, const TimeFunction& cutoffHz, double resonance) {
  runFilter(s, cutoffHz, resonance, FilterOut::Low);
}

void highPass(Signal& s, double cutoffHz, double resonance) {
  runFilter(s, [cutoffHz](double) { return cutoffHz; }, resonance, FilterOut::High);
}

void bandPass(Signal& s, double centreHz, double q) {
  runFilter(s, [centreHz](double) { return centreHz; }, q, FilterOut::Band);
}

void saturate(Signal& s, double drive) {
  // Dividing by tanh(drive) keeps an input of 1 at 1, while quieter samples are lifted: with drive
  // 2, 0.5 becomes about 0.79. The drive must not be 0, which would divide zero by zero.
  const double norm = std::tanh(drive);
  for (std::size_t i = 0; i < s.size(); ++i) {
    s[i] = static_cast<float>(std::tanh(drive * s[i]) / norm);
  }
}

void reverb(Signal& s, double roomSize, double wet, bool wrap) {
  withTail(s, 0.4 + 2.0 * roomSize, wrap, [&](std::vector<float>& buf) {
    // Classic comb lengths (samples at 44.1 kHz) scaled by the room size.
    const int combBase[4] = {1116, 1188, 1277, 1356};
    const int allpassLen[2] = {556, 341};
    // Stays at or below 0.95 whatever the room size, so the combs always lose energy on each pass
    // and the sound dies away.
    const double feedback = 0.70 + 0.25 * std::clamp(roomSize, 0.0, 1.0);
    const double damp = 0.3;
    std::vector<std::vector<float>> combs;
    std::vector<float> combLow(4, 0.0f);
    for (int len : combBase) {
      // A room size of 0.5 scales the lengths by 0.9, so 1116 becomes 1004. The four lengths
      // differ so that their repeats do not pile up into one audible beat.
      combs.emplace_back(static_cast<std::size_t>(len * (0.6 + 0.6 * roomSize)), 0.0f);
    }
    std::vector<std::vector<float>> allpasses;
    for (int len : allpassLen) allpasses.emplace_back(static_cast<std::size_t>(len), 0.0f);
    std::vector<std::size_t> combPos(4, 0), apPos(2, 0);
    for (float& sample : buf) {
      const float in = sample * 0.25f;
      float out = 0.0f;
      for (int c = 0; c < 4; ++c) {
        auto& line = combs[c];
        const float y = line[combPos[c]];
        // A one-pole low-pass inside the feedback path: high frequencies lose more on each trip,
        // as they do in a real room.
        combLow[c] = static_cast<float>(y * (1.0 - damp) + combLow[c] * damp);
        line[combPos[c]] = static_cast<float>(in + combLow[c] * feedback);
        combPos[c] = (combPos[c] + 1) % line.size();
        out += y;
      }
      for (int a = 0; a < 2; ++a) {
        auto& line = allpasses[a];
        const float delayed = line[apPos[a]];
        line[apPos[a]] = out + delayed * 0.5f;
        out = delayed - out;
        apPos[a] = (apPos[a] + 1) % line.size();
      }
      // The dry part gives up only half of what the wet part gains: wet 0.4 leaves the dry sound
      // at 0.8.
      sample = static_cast<float>(sample * (1.0 - wet * 0.5) + out * wet);
    }
  });
}

void echo(Signal& s, double delaySeconds, double feedback, double wet, bool wrap) {
  // Counts the repeats until the feedback falls to 1 %: at 0.5 that is 6.6, rounded up to 7
  // delays. The floor of 0.05 avoids the logarithm of zero, and feedback must stay below 1 for the
  // count to be finite.
  const double tail = delaySeconds * std::ceil(std::log(0.01) / std::log(std::max(feedback, 0.05)));
  withTail(s, tail, wrap, [&](std::vector<float>& buf) {
    // At least one slot, so that reading the line and wrapping the position also work for a zero
    // delay.
    const std::size_t d = std::max<std::size_t>(1, toSamples(delaySeconds));
    std::vector<float> line(d, 0.0f);
    std::size_t pos = 0;
    for (float& sample : buf) {
      const float delayed = line[pos];
      line[pos] = static_cast<float>(sample + delayed * feedback);
      pos = (pos + 1) % d;
      sample = static_cast<float>(sample + delayed * wet);
    }
  });
}

// Twelve steps double the frequency, so note 81 gives 880 Hz. Fractions are allowed and give
// pitches between the keys.
double midiHz(double midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0); }

}  // namespace assetgen::audio
