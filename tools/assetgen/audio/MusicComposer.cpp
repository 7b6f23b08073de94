#include "tools/assetgen/audio/MusicComposer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace assetgen::audio {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kMajorScale[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kSlotsPerBar = 8;  // eighth notes

struct StyleSheet {
  int root;      // midi note of the key's tonic in the bass register
  double bpm;
};

StyleSheet styleSheet(MusicStyle style) {
  switch (style) {
    case MusicStyle::Normal: return {55, 124.0};     // G major
    case MusicStyle::Chiptune: return {48, 140.0};   // C major
    case MusicStyle::Christmas: return {53, 116.0};  // F major
  }
  return {55, 124.0};
}

// Scale degree (0 = tonic, 7 = tonic an octave up, negative below) to semitones above the root.
int degreeSemitones(int degree) {
  const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
  const int inOctave = degree - octave * 7;
  return kMajorScale[inOctave] + 12 * octave;
}

// Four-bar chord progressions as scale degrees of their roots; one per track.
const int kProgressions[12][4] = {
    {0, 4, 5, 3}, {0, 5, 3, 4}, {5, 3, 0, 4}, {0, 3, 4, 3}, {3, 4, 2, 5}, {0, 2, 3, 4},
    {0, 4, 3, 4}, {5, 4, 3, 4}, {3, 0, 4, 5}, {0, 3, 5, 4}, {0, 5, 1, 4}, {3, 4, 0, 0},
};

std::uint64_t hashName(const std::string& s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

struct MelodyNote {
  int slot;      // eighth-note index from the start of the track
  int length;    // in eighth notes
  int degree;    // scale degree above the root, melody register
};

// Writes a 4-bar phrase over a progression: chord tones on strong beats, steps between.
std::vector<MelodyNote> phrase(SynthRandom& rng, const int* progression, int startDegree) {
  std::vector<bool> onset(4 * kSlotsPerBar, false);
  // One rhythm for two bars, repeated: the ear hears a motif, not a random walk.
  for (int s = 0; s < 2 * kSlotsPerBar; ++s) {
    const double p = s % 4 == 0 ? 0.9 : s % 2 == 0 ? 0.6 : 0.3;
    onset[s] = onset[s + 2 * kSlotsPerBar] = rng.unit() < p;
  }
  onset[0] = true;
  onset[3 * kSlotsPerBar + 4] = true;  // the phrase's final note
  for (int s = 3 * kSlotsPerBar + 5; s < 4 * kSlotsPerBar; ++s) onset[s] = false;

  std::vector<MelodyNote> notes;
  int degree = startDegree;
  for (int s = 0; s < 4 * kSlotsPerBar; ++s) {
    if (!onset[s]) continue;
    const int chordRoot = progression[s / kSlotsPerBar];
    if (s % 4 == 0) {
      // Nearest chord tone (root, third, fifth in any octave) to where the tune is.
      int best = degree, bestDistance = 99;
      for (int octave = 0; octave <= 2; ++octave) {
        for (int k : {0, 2, 4}) {
          const int d = chordRoot + k + 7 * octave;
          const int distance = std::abs(d - degree) + (rng.unit() < 0.3 ? 1 : 0);
          if (distance < bestDistance) { bestDistance = distance; best = d; }
        }
      }
      degree = best;
    } else {
      const int steps[5] = {-2, -1, 1, 1, 2};
      degree += steps[rng.pick(5)];
    }
    degree = std::clamp(degree, 7, 16);
    notes.push_back({s, 1, degree});
  }
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const int next = i + 1 < notes.size() ? notes[i + 1].slot : 4 * kSlotsPerBar;
    notes[i].length = std::min(next - notes[i].slot, 4);
  }
  return notes;
}

// ---- instruments: (midi note, seconds) -> signal ----

Signal leadNormal(double midi, double seconds) {
  Envelope e{0.005, 0.25, 0.5, seconds * 0.9, 0.08};
  Signal s = fmNote(midiHz(midi), 1.0, 1.8, e);
  Signal saw = note(midiHz(midi) * 1.003, Wave::Saw, e, 3);
  lowPass(saw, [](double t) { return 1200.0 + 2500.0 * std::exp(-8.0 * t); });
  s.mix(saw, 0.0, 0.35f);
  return s;
}

Signal leadChip(double midi, double seconds) {
  Envelope e{0.002, 0.1, 0.7, seconds * 0.85, 0.03};
  const double hz = midiHz(midi);
  return tone(e.length(), Wave::Square, [hz](double t) {
    return hz * (1.0 + (t > 0.15 ? 0.012 * std::sin(2 * kPi * 6.0 * t) : 0.0));
  }, [e](double t) { return e.at(t); }, 1, 0.25);
}

Signal leadBells(double midi, double seconds) {
  Envelope e{0.002, std::max(0.6, seconds), 0.0, std::max(0.6, seconds) * 1.5, 0.2};
  Signal s = fmNote(midiHz(midi), 3.5, 1.6, e);
  s.mix(fmNote(midiHz(midi) * 2.0, 1.0, 0.5, Envelope{0.002, 0.3, 0.0, 0.45, 0.1}), 0.0, 0.25f);
  return s;
}

Signal bassNote(MusicStyle style, double midi, double seconds) {
  Envelope e{0.004, 0.2, 0.6, seconds * 0.85, 0.05};
  if (style == MusicStyle::Chiptune) return note(midiHz(midi), Wave::Triangle, e);
  Signal s = note(midiHz(midi), Wave::Saw, e, 5);
  lowPass(s, [](double t) { return 300.0 + 900.0 * std::exp(-10.0 * t); }, 1.1);
  if (style == MusicStyle::Christmas) s.mix(note(midiHz(midi), Wave::Sine, e), 0.0, 0.8f);
  return s;
}

Signal padChord(MusicStyle style, const std::vector<double>& midis, double seconds) {
  Signal out(seconds + 0.6);
  Envelope e{0.3, 0.5, 0.8, seconds, 0.5};
  for (double m : midis) {
    for (double detune : {-0.004, 0.004}) {
      Signal v = note(midiHz(m) * (1.0 + detune),
                      style == MusicStyle::Chiptune ? Wave::Square : Wave::Saw, e, 9,
                      0.125);
      out.mix(v, 0.0, 0.15f);
    }
  }
  lowPass(out, [](double) { return 1400.0; }, 0.8);
  return out;
}

struct DrumKit {
  Signal kick, snare, hat, shaker;
};

DrumKit drumKit(MusicStyle style) {
  DrumKit k;
  auto gainOf = [](Envelope e) { return [e](double t) { return e.at(t); }; };
  if (style == MusicStyle::Chiptune) {
    k.kick = tone(0.15, Wave::Square, [](double t) { return 180.0 * std::exp(-18.0 * t) + 40.0; },
                  gainOf(Envelope{0.001, 0.08, 0.0, 0.12, 0.03}));
    k.snare = tone(0.15, Wave::Noise, [](double) { return 9000.0; }, gainOf(Envelope{0.001, 0.09, 0.0, 0.12, 0.03}), 21);
    k.hat = tone(0.05, Wave::Noise, [](double) { return 20000.0; }, gainOf(Envelope{0.001, 0.02, 0.0, 0.04, 0.01}), 22);
  } else {
    k.kick = tone(0.3, Wave::Sine, [](double t) { return 50.0 + 110.0 * std::exp(-25.0 * t); },
                  gainOf(Envelope{0.001, 0.2, 0.0, 0.25, 0.05}));
    k.snare = noiseBurst(0.2, Envelope{0.001, 0.1, 0.0, 0.15, 0.05}, 1200.0, 9000.0, 23);
    k.snare.mix(note(190.0, Wave::Triangle, Envelope{0.001, 0.05, 0.0, 0.08, 0.02}), 0.0, 0.6f);
    k.hat = noiseBurst(0.06, Envelope{0.001, 0.025, 0.0, 0.04, 0.02}, 7000.0, 0.0, 24);
  }
  // Christmas sleigh bells: a handful of tiny jingles shaken together.
  k.shaker = Signal(0.12);
  SynthRandom rng(25);
  for (int i = 0; i < 6; ++i) {
    Signal j = note(rng.between(5000.0, 8000.0), Wave::Sine, Envelope{0.001, 0.04, 0.0, 0.06, 0.02});
    k.shaker.mix(j, rng.between(0.0, 0.04), 0.3f);
  }
  k.shaker.mix(noiseBurst(0.08, Envelope{0.002, 0.04, 0.0, 0.06, 0.02}, 6000.0, 0.0, 26), 0.0, 0.5f);
  return k;
}

// Linear-interpolated pitch change by resampling (the syllable gets shorter as it goes up).
Signal repitch(const Signal& in, double ratio, double maxSeconds) {
  const std::size_t outCount = std::min<std::size_t>(
      static_cast<std::size_t>(in.size() / ratio), static_cast<std::size_t>(maxSeconds * kSampleRate));
  Signal out = Signal::ofSamples(outCount);
  for (std::size_t i = 0; i < outCount; ++i) {
    const double x = i * ratio;
    const std::size_t k = static_cast<std::size_t>(x);
    if (k + 1 >= in.size()) break;
    const double f = x - k;
    out[i] = static_cast<float>(in[k] * (1.0 - f) + in[k + 1] * f);
  }
  out.fadeEdges(3.0, 30.0);
  return out;
}

int barsOf(TrackKind kind) { return kind == TrackKind::MenuIntro || kind == TrackKind::RunIntro ? 12 : 16; }

}  // namespace

std::string stylePrefix(MusicStyle style) {
  switch (style) {
    case MusicStyle::Normal: return "";
    case MusicStyle::Chiptune: return "c_";
    case MusicStyle::Christmas: return "x_";
  }
  return "";
}

std::vector<MusicTrack> musicTracks() {
  std::vector<MusicTrack> tracks;
  for (MusicStyle style : {MusicStyle::Normal, MusicStyle::Chiptune, MusicStyle::Christmas}) {
    const std::string p = stylePrefix(style);
    tracks.push_back({style, TrackKind::MenuIntro, 0, p + "musicIntro01"});
    tracks.push_back({style, TrackKind::RunIntro, 0, p + "musicIntro02"});
    for (int n = 1; n <= 9; ++n) {
      tracks.push_back({style, TrackKind::Instrumental, n, p + "musicInstrumental0" + std::to_string(n)});
    }
    tracks.push_back({style, TrackKind::Vocals, 0, p + "musicVocals"});
    // Phones that stream one track endlessly get a thirteenth instrumental of their own.
    tracks.push_back({style, TrackKind::Instrumental, 1, p + "musicInstrumental01_a"});
  }
  return tracks;
}

const std::vector<std::string>& vocalSyllableTexts() {
  static const std::vector<std::string> texts = {"la", "da", "doo", "bah", "na", "dee", "wah", "yeah"};
  return texts;
}

double trackSeconds(const MusicTrack& track) {
  return barsOf(track.kind) * 4.0 * 60.0 / styleSheet(track.style).bpm;
}

Signal composeTrack(const MusicTrack& track, const std::vector<Syllable>& syllables) {
  const StyleSheet sheet = styleSheet(track.style);
  const int bars = barsOf(track.kind);
  const double slot = 60.0 / sheet.bpm / 2.0;  // seconds per eighth note
  const double length = trackSeconds(track);
  SynthRandom rng(hashName(track.name));
  const int progressionIndex = track.kind == TrackKind::MenuIntro ? 0
                             : track.kind == TrackKind::RunIntro ? 10
                             : track.kind == TrackKind::Vocals   ? 11 : track.number;
  const int* progression = kProgressions[progressionIndex];
  const bool full = track.kind == TrackKind::Instrumental || track.kind == TrackKind::Vocals;
  const bool gentle = track.kind == TrackKind::MenuIntro;

  Signal drums(length), bass(length), pad(length), lead(length), voice(length), arp(length);
  const DrumKit kit = drumKit(track.style);

  // Melody: two phrases alternating, the last one resolving to the tonic.
  const std::vector<MelodyNote> motifA = phrase(rng, progression, 9);
  const std::vector<MelodyNote> motifB = phrase(rng, progression, 11);
  std::vector<MelodyNote> melody;
  for (int p = 0; p < bars / 4; ++p) {
    for (MelodyNote n : (p % 2 == 0 ? motifA : motifB)) {
      n.slot += p * 4 * kSlotsPerBar;
      melody.push_back(n);
    }
  }
  if (!melody.empty()) melody.back().degree = 7;

  auto leadVoice = [&](double midi, double seconds) {
    switch (track.style) {
      case MusicStyle::Normal: return leadNormal(midi, seconds);
      case MusicStyle::Chiptune: return leadChip(midi, seconds);
      case MusicStyle::Christmas: return leadBells(midi, seconds);
    }
    return leadNormal(midi, seconds);
  };

  const int melodyFromBar = track.kind == TrackKind::RunIntro ? 4 : gentle ? 4 : 0;
  for (const MelodyNote& n : melody) {
    if (n.slot / kSlotsPerBar < melodyFromBar) continue;
    const double midi = sheet.root + 12 + degreeSemitones(n.degree);
    lead.mix(leadVoice(midi, n.length * slot), n.slot * slot, 1.0f, true);
    if (track.kind == TrackKind::Vocals && !syllables.empty() && n.slot / kSlotsPerBar >= 4) {
      const Syllable& syl = syllables[static_cast<std::size_t>(rng.pick(static_cast<int>(syllables.size())))];
      // Sing in the octave nearest the syllable's own pitch: resampling far changes the
      // vowel into a chipmunk's and folds its highs back down as noise.
      double target = midiHz(midi - 12.0);
      while (target / syl.hz > 1.45) target /= 2.0;
      while (target / syl.hz < 0.72) target *= 2.0;
      const double ratio = target / syl.hz;
      Signal source = syl.sound;
      lowPass(source, [ratio](double) { return std::min(9000.0, 9000.0 / ratio); });
      voice.mix(repitch(source, ratio, n.length * slot + 0.05), n.slot * slot, 1.0f, true);
    }
  }

  for (int bar = 0; bar < bars; ++bar) {
    const int chordRoot = progression[bar % 4];
    const double barStart = bar * kSlotsPerBar * slot;
    // Pad: the chord, held the whole bar.
    std::vector<double> chord;
    for (int k : {0, 2, 4}) chord.push_back(sheet.root + 12 + degreeSemitones(chordRoot + k));
    pad.mix(padChord(track.style, chord, kSlotsPerBar * slot), barStart, 1.0f, true);

    // Arpeggio: the chord broken in eighths (the menu intro's main voice, a counter-line elsewhere).
    if (gentle || (full && bar >= 8) || track.kind == TrackKind::RunIntro) {
      for (int s = 0; s < kSlotsPerBar; ++s) {
        const int k = (s % 4 == 3) ? 2 : s % 4;
        const double midi = sheet.root + 24 + degreeSemitones(chordRoot + 2 * k);
        Signal a = track.style == MusicStyle::Chiptune
                       ? note(midiHz(midi), Wave::Square, Envelope{0.001, 0.06, 0.0, 0.1, 0.02}, 1, 0.125)
                       : fmNote(midiHz(midi), track.style == MusicStyle::Christmas ? 3.5 : 2.0, 1.0,
                                Envelope{0.001, 0.15, 0.0, 0.2, 0.05});
        arp.mix(a, barStart + s * slot, 1.0f, true);
      }
    }

    // Bass: root on the beat, fifth on the offbeat of beats 2 and 4 when the band plays.
    if (!gentle || bar >= 4) {
      for (int beat = 0; beat < 4; ++beat) {
        const int degree = chordRoot + ((beat % 2 == 1 && full) ? 4 : 0);
        const double midi = sheet.root - 12 + degreeSemitones(degree);
        bass.mix(bassNote(track.style, midi, slot * 1.8), barStart + beat * 2 * slot, 1.0f, true);
      }
    }

    // Drums.
    const bool drumsOn = full || (track.kind == TrackKind::RunIntro && bar >= 2);
    for (int s = 0; s < kSlotsPerBar; ++s) {
      const double at = barStart + s * slot;
      if (track.style == MusicStyle::Christmas) drums.mix(kit.shaker, at, s % 2 == 0 ? 0.5f : 0.3f, true);
      else if (s % 2 == 1 || !drumsOn) drums.mix(kit.hat, at, gentle ? 0.15f : 0.3f, true);
      if (!drumsOn) continue;
      if (s == 0 || s == 4 || (s == 5 && bar % 2 == 1)) drums.mix(kit.kick, at, 0.9f, true);
      if (s == 2 || s == 6) drums.mix(kit.snare, at, 0.5f, true);
      if (bar % 4 == 3 && s == 7) drums.mix(kit.snare, at, 0.35f, true);  // a fill into the next phrase
    }
  }

  // The mix: a reverb send on the melodic parts, then mastered a little below the effects.
  Signal melodic(length);
  melodic.mix(lead, 0.0, track.kind == TrackKind::Vocals ? 0.2f : gentle ? 0.2f : 0.28f);
  melodic.mix(arp, 0.0, gentle ? 0.22f : 0.12f);
  melodic.mix(pad, 0.0, gentle ? 0.5f : 0.35f);
  if (voice.peak() > 0.0f) {
    voice.normalise(-6.0);
    melodic.mix(voice, 0.0, 0.55f);
  }
  reverb(melodic, track.style == MusicStyle::Christmas ? 0.8 : 0.55, 0.3, true);
  Signal mix(length);
  mix.mix(melodic, 0.0);
  mix.mix(bass, 0.0, 0.35f);
  mix.mix(drums, 0.0, 0.4f);
  mix.removeDc();
  // Square waves are dense: the chiptune set sits a little lower to sound as loud as the rest.
  mix.normaliseRms(track.style == MusicStyle::Chiptune ? -19.5 : -18.0, -3.0);
  return mix;
}

}  // namespace assetgen::audio
