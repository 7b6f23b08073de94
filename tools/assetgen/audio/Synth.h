#pragma once
// The small synthesiser every effect and music track is made with: a mono sample buffer at a
// fixed rate and the pieces that fill and shape it (oscillators, noise, envelopes, filters,
// a reverb). Everything is deterministic: noise comes from a seeded generator of our own, so
// the same recipe gives the same samples on every machine.

#include <cstdint>
#include <functional>
#include <vector>

namespace assetgen::audio {

inline constexpr int kSampleRate = 44100;  // Hz, every synthesised sound

// A tiny xorshift generator: fixed algorithm, so recipes are reproducible everywhere.
class SynthRandom {
 public:
  explicit SynthRandom(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  std::uint64_t next();
  double unit();                           // [0, 1)
  double between(double lo, double hi);    // [lo, hi)
  int pick(int count);                     // 0 .. count-1
  float noise() { return static_cast<float>(unit() * 2.0 - 1.0); }  // white noise sample

 private:
  std::uint64_t state_;
};

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// One sample of a waveform at phase in cycles (only the fractional part counts).
float waveAt(Wave wave, double phase, SynthRandom& rng, double pulseWidth = 0.5);

// Gain over time in seconds: a linear attack, an exponential-ish decay to the sustain level,
// and a release that begins at `hold` seconds after the start.
struct Envelope {
  double attack = 0.005;   // s
  double decay = 0.1;      // s
  double sustain = 0.0;    // 0..1
  double hold = 1e9;       // s from the start until the release begins
  double release = 0.05;   // s
  double at(double t) const;
  double length() const { return hold + release; }  // s, when finite
};

// A mono buffer of float samples in -1..1 at kSampleRate.
class Signal {
 public:
  Signal() = default;
  explicit Signal(double seconds);
  static Signal ofSamples(std::size_t count) { Signal s; s.samples_.assign(count, 0.0f); return s; }

  std::size_t size() const { return samples_.size(); }
  double seconds() const { return static_cast<double>(size()) / kSampleRate; }
  float& operator[](std::size_t i) { return samples_[i]; }
  float operator[](std::size_t i) const { return samples_[i]; }
  const std::vector<float>& samples() const { return samples_; }
  std::vector<float>& samples() { return samples_; }

  // Adds `other` scaled by gain starting at `atSeconds`. With wrap set, samples past the end
  // fold back to the start: a loop keeps its tails (reverb, decays) where they belong.
  void mix(const Signal& other, double atSeconds, float gain = 1.0f, bool wrap = false);
  void scale(float gain);
  // Subtracts the mean. Exact for a loop (no filter state to mismatch at the seam).
  void removeDc();
  float peak() const;
  double rms() const;
  // Scales so the largest sample is `peakDb` dBFS (negative).
  void normalise(double peakDb);
  // Scales so the RMS level is `rmsDb` dBFS, but never above `ceilingDb` peak.
  void normaliseRms(double rmsDb, double ceilingDb);
  // Short linear fades at both ends so a one-shot starts and ends at silence (ms).
  void fadeEdges(double inMs, double outMs);
  // Makes a seamless loop of `loopSeconds`: the material past the loop point is crossfaded
  // into the start over `crossSeconds`, then cut. The signal must be at least that long.
  void makeLoop(double loopSeconds, double crossSeconds);

 private:
  std::vector<float> samples_;
};

// Fills a signal with an oscillator whose frequency (Hz) and gain may follow functions of
// time (seconds). Phase is integrated, so sweeps are smooth.
using TimeFunction = std::function<double(double)>;
Signal tone(double seconds, Wave wave, const TimeFunction& hz, const TimeFunction& gain,
            std::uint64_t seed = 1, double pulseWidth = 0.5);
// The same with a fixed frequency and an envelope.
Signal note(double hz, Wave wave, const Envelope& env, std::uint64_t seed = 1,
            double pulseWidth = 0.5);
// Two-operator FM: a sine carrier at hz, modulated at hz*ratio with an index that decays with
// the envelope (bells, plucks, electric piano).
Signal fmNote(double hz, double ratio, double index, const Envelope& env);
// Band-shaped noise burst: white noise through a resonant filter at `hz`.
Signal noiseBurst(double seconds, const Envelope& env, double lowHz, double highHz,
                  std::uint64_t seed);

// Filters, applied in place.
void lowPass(Signal& s, const TimeFunction& cutoffHz, double resonance = 0.7);
void highPass(Signal& s, double cutoffHz, double resonance = 0.7);
void bandPass(Signal& s, double centreHz, double q);
// Soft saturation: tanh drive, then rescaled so full scale stays full scale.
void saturate(Signal& s, double drive);
// A small Schroeder reverb (four combs, two allpasses). `wet` 0..1; tail wraps when `wrap`.
void reverb(Signal& s, double roomSize, double wet, bool wrap = false);
// Simple feedback echo of `delaySeconds`.
void echo(Signal& s, double delaySeconds, double feedback, double wet, bool wrap = false);

// Note number (69 = A4 = 440 Hz) to Hz.
double midiHz(double midiNote);

}  // namespace assetgen::audio
