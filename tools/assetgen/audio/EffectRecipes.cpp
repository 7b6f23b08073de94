#include "tools/assetgen/audio/EffectRecipes.h"

#include <cmath>
#include <numbers>

// One file for all recipes on purpose: each is a few lines, and seeing them side by side is
// what keeps the set consistent in character and level.

namespace assetgen::audio {

namespace {

constexpr double kPi = std::numbers::pi;

Envelope perc(double decay, double attack = 0.002) {
  Envelope e;
  e.attack = attack;
  e.decay = decay;
  e.sustain = 0.0;
  e.hold = decay * 1.5;
  e.release = decay * 0.5;
  return e;
}

Envelope held(double attack, double hold, double release, double sustain = 1.0) {
  Envelope e;
  e.attack = attack;
  e.decay = 0.2;
  e.sustain = sustain;
  e.hold = hold;
  e.release = release;
  return e;
}

TimeFunction constant(double v) { return [v](double) { return v; }; }
// Exponential glide from a to b over `seconds`, then stays at b.
TimeFunction glide(double a, double b, double seconds) {
  return [=](double t) { return a * std::pow(b / a, std::min(t / seconds, 1.0)); };
}
TimeFunction envelopeGain(Envelope e) { return [e](double t) { return e.at(t); }; }

// A bright bell: FM with an inharmonic ratio plus a quiet octave partial.
Signal bell(double hz, double decay, double index = 2.5) {
  Signal s = fmNote(hz, 3.5, index, perc(decay));
  s.mix(note(hz * 2.0, Wave::Sine, perc(decay * 0.5)), 0.0, 0.3f);
  return s;
}

// A short pitched blip with a clean attack.
Signal blip(double hz, double decay, Wave wave = Wave::Square, double pw = 0.5) {
  Signal s = note(hz, wave, perc(decay, 0.001), 1, pw);
  lowPass(s, constant(hz * 6.0));
  return s;
}

// Notes one after another: (midi note, start s) pairs with one voice.
Signal arpeggio(const std::vector<std::pair<double, double>>& notes, double decay, bool bells) {
  double end = 0.0;
  for (const auto& n : notes) end = std::max(end, n.second);
  Signal out(end + decay * 2.5);
  for (const auto& [midi, at] : notes) {
    out.mix(bells ? bell(midiHz(midi), decay) : blip(midiHz(midi), decay, Wave::Square, 0.25),
            at, 0.5f);
  }
  return out;
}

// Low body thump: a sine whose pitch drops fast (kicks, impacts, barks' chest).
Signal thump(double fromHz, double toHz, double decay) {
  return tone(decay * 2.0, Wave::Sine, glide(fromHz, toHz, decay * 0.6), envelopeGain(perc(decay)));
}

// A wet squelch: lowpassed noise whose cutoff falls, over a dropping thump.
Signal splat(std::uint64_t seed, double length) {
  Signal s = noiseBurst(length, perc(length * 0.45), 0.0, 0.0, seed);
  lowPass(s, glide(3500.0, 300.0, length * 0.6), 1.8);
  s.mix(thump(180.0, 50.0, length * 0.4), 0.0, 0.8f);
  SynthRandom rng(seed + 7);
  for (int i = 0; i < 5; ++i) {  // droplets
    Signal drop = tone(0.05, Wave::Sine, glide(rng.between(900, 1600), 300, 0.05),
                       envelopeGain(perc(0.02)));
    s.mix(drop, rng.between(0.05, length * 0.8), 0.25f);
  }
  return s;
}

// Grinding metal: noise through a resonant band that wobbles, with a gritty saw underneath.
Signal grind(std::uint64_t seed, double length, double centreHz) {
  Signal s = noiseBurst(length, held(0.01, length * 0.7, length * 0.3), 0.0, 0.0, seed);
  bandPass(s, centreHz, 4.0);
  Signal saw = tone(length, Wave::Saw, [=](double t) { return centreHz / 8 * (1.0 + 0.08 * std::sin(2 * kPi * 23 * t)); },
                    envelopeGain(held(0.01, length * 0.7, length * 0.3)), seed);
  lowPass(saw, constant(centreHz));
  s.mix(saw, 0.0, 0.4f);
  saturate(s, 1.2);
  return s;
}

Signal whoosh(std::uint64_t seed, double length, double fromHz, double toHz) {
  Envelope e = held(length * 0.45, length * 0.1, length * 0.45);
  Signal s = noiseBurst(length, e, 0.0, 0.0, seed);
  lowPass(s, glide(fromHz, toHz, length), 2.5);
  return s;
}

Signal explosion(std::uint64_t seed, double length) {
  Signal s = noiseBurst(length, perc(length * 0.5, 0.003), 0.0, 0.0, seed);
  lowPass(s, glide(5000.0, 150.0, length * 0.7), 0.9);
  s.mix(thump(120.0, 35.0, length * 0.5), 0.0, 1.0f);
  saturate(s, 2.0);
  reverb(s, 0.6, 0.25);
  return s;
}

Signal laserZap(double fromHz, double toHz, double length, std::uint64_t seed) {
  Signal s = tone(length, Wave::Square, glide(fromHz, toHz, length),
                  envelopeGain(perc(length * 0.5)), seed, 0.3);
  Signal buzz = tone(length, Wave::Saw, glide(fromHz * 0.5, toHz * 0.5, length),
                     envelopeGain(perc(length * 0.6)), seed);
  s.mix(buzz, 0.0, 0.5f);
  lowPass(s, constant(6000.0));
  echo(s, 0.06, 0.3, 0.3);
  return s;
}

// Formant-filtered saws: an "aah" choir. Chord in midi notes, a few detuned voices each.
Signal choir(const std::vector<double>& chord, double length, std::uint64_t seed) {
  Signal out(length);
  SynthRandom rng(seed);
  const Envelope e = held(0.6, length - 1.4, 0.8);
  for (double midi : chord) {
    for (int v = 0; v < 3; ++v) {
      const double hz = midiHz(midi) * (1.0 + rng.between(-0.004, 0.004));
      const double rate = rng.between(4.5, 5.5);
      Signal voice = tone(length, Wave::Saw,
                          [=](double t) { return hz * (1.0 + 0.006 * std::sin(2 * kPi * rate * t)); },
                          envelopeGain(e), rng.next());
      out.mix(voice, 0.0, 0.2f);
    }
  }
  // Two vowel formants of "ah" (about 800 and 1150 Hz) over a soft body.
  Signal f1 = out, f2 = out;
  bandPass(f1, 800.0, 5.0);
  bandPass(f2, 1150.0, 6.0);
  lowPass(out, constant(1200.0));
  out.scale(0.3f);
  out.mix(f1, 0.0, 1.0f);
  out.mix(f2, 0.0, 0.6f);
  reverb(out, 0.9, 0.45);
  return out;
}

// Short melodic jingle on bells with a bass under it.
Signal jingle(const std::vector<double>& melody, double step, double root) {
  std::vector<std::pair<double, double>> notes;
  for (std::size_t i = 0; i < melody.size(); ++i) notes.emplace_back(melody[i], step * i);
  Signal s = arpeggio(notes, 0.5, true);
  s.mix(note(midiHz(root), Wave::Triangle, perc(step * melody.size())), 0.0, 0.4f);
  reverb(s, 0.5, 0.3);
  return s;
}

// A fast looping chip melody (star-man power-up), exactly `bars` bars long so it loops.
Signal starManLoop(bool chip) {
  const double bpm = 160.0, beat = 60.0 / bpm, step = beat / 2.0;
  const int pattern[16] = {72, 76, 79, 84, 79, 76, 74, 77, 81, 86, 81, 77, 76, 79, 83, 88};
  const int bass[4] = {48, 53, 55, 52};
  Signal out(step * 16 * 2);  // two passes = 4.5 s
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 16; ++i) {
      const double at = (pass * 16 + i) * step;
      Signal n = chip ? note(midiHz(pattern[i]), Wave::Square, perc(step * 0.8), 1, 0.25)
                      : fmNote(midiHz(pattern[i]), 1.0, 1.5, perc(step * 0.9));
      out.mix(n, at, 0.35f, true);
      if (i % 4 == 0) {
        Signal b = note(midiHz(bass[i / 4]), chip ? Wave::Triangle : Wave::Saw,
                        held(0.005, step * 3.5, 0.05, 0.7));
        if (!chip) lowPass(b, constant(900.0));
        out.mix(b, at, 0.4f, true);
      }
      if (i % 2 == 0) {
        out.mix(noiseBurst(0.05, perc(0.02), 6000.0, 0.0, 99 + i), at, chip ? 0.25f : 0.15f, true);
      }
    }
  }
  reverb(out, 0.4, 0.25, true);  // the tails wrap round: no dip before the downbeat
  return out;
}

// A seamless machine loop: rendered long, then crossfaded onto itself.
Signal machineLoop(double loopSeconds, const std::function<Signal(double)>& render) {
  const double cross = std::min(0.25, loopSeconds * 0.25);
  Signal s = render(loopSeconds + cross);
  s.makeLoop(loopSeconds, cross);
  return s;
}

Signal sawLoop(int variant) {
  const double base = 880.0 + 140.0 * variant;
  return machineLoop(1.0, [=](double len) {
    // The teeth: a whine with its harmonics, amplitude-modulated at the tooth rate.
    Signal s = tone(len, Wave::Saw, [=](double t) { return base * (1.0 + 0.01 * std::sin(2 * kPi * 3 * t)); },
                    [=](double t) { return 0.6 + 0.4 * std::sin(2 * kPi * 60.0 * t); }, variant);
    lowPass(s, constant(5000.0), 1.2);
    Signal hiss = noiseBurst(len, held(0.0, len, 0.0), 3000.0, 9000.0, 40 + variant);
    s.mix(hiss, 0.0, 0.3f);
    return s;
  });
}

Signal birdsLoop() {
  const double length = 8.0;
  Signal s(length);
  SynthRandom rng(2024);
  // A quiet outdoor bed, then chirps: quick sine sweeps in phrases.
  Signal bed = noiseBurst(length, held(0.0, length, 0.0), 200.0, 1200.0, 5);
  bed.scale(0.05f);
  s.mix(bed, 0.0);
  for (int phrase = 0; phrase < 9; ++phrase) {
    double at = rng.between(0.0, length);
    const double pitch = rng.between(2500.0, 4200.0);
    const int chirps = 2 + rng.pick(4);
    for (int c = 0; c < chirps; ++c) {
      const double len = rng.between(0.05, 0.11);
      Signal chirp = tone(len, Wave::Sine,
                          [=](double t) { return pitch * (1.0 + 0.35 * std::sin(kPi * t / len)); },
                          envelopeGain(held(0.01, len - 0.03, 0.02)));
      s.mix(chirp, at, static_cast<float>(rng.between(0.2, 0.5)), true);
      at += len + rng.between(0.03, 0.09);
    }
  }
  reverb(s, 0.5, 0.3, true);
  return s;
}

Signal flyLoop() {
  return machineLoop(2.0, [](double len) {
    Signal s = tone(len, Wave::Saw, [](double t) {
      return 210.0 + 25.0 * std::sin(2 * kPi * 1.3 * t) + 10.0 * std::sin(2 * kPi * 7.0 * t);
    }, constant(0.8));
    bandPass(s, 700.0, 1.5);
    return s;
  });
}

Signal mulperRunning() {
  return machineLoop(2.0, [](double len) {
    Signal s = tone(len, Wave::Saw, [](double t) { return 55.0 + 0.8 * std::sin(2 * kPi * 2 * t); },
                    constant(0.7));
    s.mix(tone(len, Wave::Square, constant(110.3), constant(0.2)), 0.0);
    lowPass(s, constant(600.0), 1.5);
    Signal whine = tone(len, Wave::Sine, constant(1320.0), constant(0.06));
    s.mix(whine, 0.0);
    s.mix(noiseBurst(len, held(0.0, len, 0.0), 2000.0, 6000.0, 12), 0.0, 0.08f);
    return s;
  });
}

Signal woof() {
  // A medium dog: a voiced bark with a quick rise and fall in pitch, a chest thump and a
  // breathy noise edge, through a formant near 900 Hz. Pitch in Hz over 0.28 s.
  const double length = 0.3;
  auto pitch = [](double t) { return t < 0.04 ? 300.0 + 3000.0 * t : 420.0 * std::exp(-3.0 * (t - 0.04)); };
  Envelope e = held(0.008, 0.16, 0.12, 0.8);
  Signal voice = tone(length, Wave::Saw, pitch, envelopeGain(e));
  Signal breath = noiseBurst(length, e, 300.0, 3500.0, 77);
  voice.mix(breath, 0.0, 0.35f);
  Signal formant = voice;
  bandPass(formant, 900.0, 3.0);
  lowPass(voice, constant(2200.0));
  voice.scale(0.4f);
  voice.mix(formant, 0.0, 1.2f);
  voice.mix(thump(160.0, 70.0, 0.08), 0.0, 0.5f);
  saturate(voice, 1.8);
  lowPass(voice, constant(4500.0), 0.8);  // a dog's bark has little above a few kHz
  reverb(voice, 0.2, 0.12);
  return voice;
}

Signal musicStop(int variant) {
  // A tape-stop sting: a falling chord on saws with a last thud.
  const double chords[6][3] = {{72, 76, 79}, {74, 77, 81}, {71, 74, 79},
                               {69, 72, 76}, {76, 79, 84}, {67, 71, 74}};
  const double length = 0.9;
  Signal s(length + 0.5);
  for (double midi : chords[variant]) {
    Signal v = tone(length, Wave::Saw, glide(midiHz(midi), midiHz(midi) * 0.25, length),
                    envelopeGain(held(0.005, length * 0.7, length * 0.3)), variant);
    lowPass(v, glide(4000.0, 300.0, length));
    s.mix(v, 0.0, 0.35f);
  }
  s.mix(thump(90.0, 40.0, 0.2), length * 0.75, 0.7f);
  return s;
}

std::string numbered(const std::string& base, int n) {
  return base + (n < 10 ? "0" : "") + std::to_string(n);
}

std::vector<EffectRecipe> buildRecipes() {
  std::vector<EffectRecipe> r;
  auto add = [&](std::string name, Level level, std::function<Signal()> make, bool loops = false) {
    r.push_back({std::move(name), level, loops, 1, std::move(make)});
  };
  auto range = [&](const std::string& base, int count, Level level, std::function<Signal(int)> make) {
    for (int i = 1; i <= count; ++i) add(numbered(base, i), level, [make, i] { return make(i); });
  };

  range("anvil", 3, Level::Hit, [](int i) {  // a struck anvil: hard clang with a long ring
    Signal s = fmNote(620.0 + 90.0 * i, 2.76, 4.0, perc(0.9));
    s.mix(fmNote(1550.0 + 120.0 * i, 1.41, 1.5, perc(0.5)), 0.0, 0.5f);
    s.mix(noiseBurst(0.03, perc(0.01), 2000.0, 0.0, i), 0.0, 0.8f);
    return s;
  });
  range("anvilHit", 2, Level::Hit, [](int i) {  // heavy iron landing on someone
    Signal s = thump(140.0, 40.0, 0.25);
    s.mix(fmNote(420.0 + 60.0 * i, 2.76, 5.0, perc(0.6)), 0.0, 0.6f);
    s.mix(noiseBurst(0.1, perc(0.04), 0.0, 4000.0, 10 + i), 0.0, 0.7f);
    saturate(s, 1.5);
    return s;
  });
  range("ballHit", 3, Level::Hit, [](int i) {  // the launch tap: a soft rubbery punch
    Signal s = thump(260.0 + 30.0 * i, 90.0, 0.09);
    s.mix(noiseBurst(0.03, perc(0.012), 800.0, 5000.0, 20 + i), 0.0, 0.5f);
    return s;
  });
  add("balloonCreak", Level::Soft, [] {
    // Rubber stretched under a thumb: a slow stick-slip buzz that wanders in pitch.
    SynthRandom rng(31);
    std::vector<double> wander;
    for (int i = 0; i < 40; ++i) wander.push_back(rng.between(-1.0, 1.0));
    Signal s = tone(1.2, Wave::Saw, [wander](double t) {
      const double x = t * 30.0;
      const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(x), wander.size() - 2);
      const double f = x - std::floor(x);
      return 95.0 + 30.0 * (wander[k] * (1 - f) + wander[k + 1] * f) + 40.0 * t;
    }, envelopeGain(held(0.05, 1.0, 0.15)));
    bandPass(s, 1300.0, 3.0);
    return s;
  });
  add("birds", Level::Ambient, birdsLoop, true);
  range("blastBarrel", 3, Level::Hit, [](int i) {  // the rocket launcher fires
    Signal s = explosion(40 + i, 0.5);
    s.mix(whoosh(50 + i, 0.6, 600.0, 4000.0), 0.05, 0.6f);
    return s;
  });
  range("bomb", 2, Level::Hit, [](int i) {  // a bomb is lobbed: a mortar thunk and a fuse hiss
    Signal s = thump(200.0, 60.0, 0.12);
    Signal fuse = noiseBurst(0.8, held(0.02, 0.6, 0.2, 0.6), 4000.0, 0.0, 60 + i);
    s.mix(fuse, 0.05, 0.3f);
    return s;
  });
  range("bounce", 3, Level::Hit, [](int i) {  // boing: a wobbling spring
    const double base = 220.0 + 40.0 * i;
    return tone(0.45, Wave::Triangle, [=](double t) { return base * (1.0 + 0.5 * std::exp(-12 * t) +
                                                            0.08 * std::sin(2 * kPi * 18 * t)); },
                envelopeGain(perc(0.3)));
  });
  range("buff", 2, Level::Hit, [](int i) { return grind(70 + i, 0.5, 2500.0 + 400.0 * i); });
  range("burn", 3, Level::Hit, [](int i) {  // a sizzle with crackles
    Signal s = noiseBurst(0.9, held(0.005, 0.5, 0.4, 0.7), 2500.0, 0.0, 80 + i);
    SynthRandom rng(90 + i);
    for (int c = 0; c < 25; ++c) {
      s.mix(noiseBurst(0.006, perc(0.002), 1000.0, 0.0, rng.next()), rng.between(0.0, 0.8),
            static_cast<float>(rng.between(0.5, 1.5)));
    }
    s.mix(thump(120.0, 60.0, 0.1), 0.0, 0.6f);
    return s;
  });
  add("c_starMan", Level::Loop, [] { return starManLoop(true); }, true);
  add("camera", Level::Soft, [] {  // shutter: two mechanical clicks
    Signal s(0.3);
    s.mix(noiseBurst(0.03, perc(0.008), 1500.0, 9000.0, 100), 0.0);
    s.mix(noiseBurst(0.04, perc(0.012), 800.0, 6000.0, 101), 0.11, 0.8f);
    return s;
  });
  const std::vector<std::vector<double>> choirChords = {
      {60, 64, 67, 72}, {62, 65, 69, 74}, {57, 60, 64, 69}, {65, 69, 72, 77},
      {55, 59, 62, 67}, {64, 67, 71, 76}, {60, 67, 72, 76, 79}, {53, 60, 65, 69, 72}};
  for (int i = 1; i <= 8; ++i) {
    add(numbered("choir", i), Level::Pad, [choirChords, i] {
      return choir(choirChords[static_cast<std::size_t>(i - 1)], i >= 7 ? 4.5 : 3.5, 200 + i);
    });
  }
  range("countDown", 3, Level::Soft, [](int i) {  // the warning marker's pip
    Signal s = blip(1046.5 * (i == 3 ? 1.5 : 1.0 + 0.06 * i), 0.08, Wave::Square, 0.5);
    s.mix(blip(2093.0, 0.05, Wave::Sine), 0.0, 0.3f);
    return s;
  });
  range("explosion", 2, Level::Hit, [](int i) { return explosion(300 + i, 1.2 + 0.3 * i); });
  range("fireworkLaunch", 3, Level::Hit, [](int i) {  // a rising whistle with a whoosh
    const double len = 0.9 + 0.1 * i;
    Signal s = tone(len, Wave::Sine, glide(900.0 + 100.0 * i, 2600.0, len),
                    envelopeGain(held(0.05, len - 0.2, 0.15, 0.8)));
    s.scale(0.4f);
    s.mix(whoosh(310 + i, len, 500.0, 5000.0), 0.0, 0.7f);
    return s;
  });
  range("fireworkExplode", 3, Level::Hit, [](int i) {  // a crack and a shower of crackles
    Signal s = explosion(320 + i, 0.5);
    SynthRandom rng(330 + i);
    for (int c = 0; c < 40; ++c) {
      s.mix(noiseBurst(0.01, perc(0.003), 2000.0, 0.0, rng.next()), 0.15 + rng.between(0.0, 1.2),
            static_cast<float>(rng.between(0.2, 0.6)));
    }
    reverb(s, 0.7, 0.3);
    return s;
  });
  range("freemium", 6, Level::Soft, [](int i) {  // game-over count-in stings, rising in pitch
    const double root = 67.0 + 2.0 * i;
    return arpeggio({{root, 0.0}, {root + 4, 0.06}, {root + 7, 0.12}, {root + 12, 0.18}}, 0.35, true);
  });
  add("flyLoop", Level::Ambient, flyLoop, true);
  add("mulperStartUp", Level::Hit, [] {  // motor spinning up to speed
    const double len = 1.6;
    Signal s = tone(len, Wave::Saw, [](double t) { return 20.0 + 35.0 * std::min(t / 1.2, 1.0); },
                    envelopeGain(held(0.05, len - 0.3, 0.3)));
    s.mix(tone(len, Wave::Sine, glide(200.0, 1320.0, 1.2), envelopeGain(held(0.1, len - 0.3, 0.3))),
          0.0, 0.15f);
    lowPass(s, glide(200.0, 900.0, 1.2), 1.5);
    s.mix(noiseBurst(0.1, perc(0.05), 0.0, 2000.0, 400), 0.0, 0.6f);  // the clutch
    return s;
  });
  add("mulperRunning", Level::Loop, mulperRunning, true);
  range("laser", 3, Level::Hit, [](int i) { return laserZap(2400.0 + 300.0 * i, 180.0, 0.45, 500 + i); });
  range("laserCharge", 2, Level::Hit, [](int i) {  // a rising whine with a tremolo that speeds up
    const double len = 1.4 + 0.3 * i;
    Signal s = tone(len, Wave::Saw, glide(150.0, 1800.0 + 300.0 * i, len),
                    [len](double t) { return (t / len) * (0.6 + 0.4 * std::sin(2 * kPi * (8 + 30 * t) * t)); });
    lowPass(s, glide(800.0, 6000.0, len), 2.0);
    s.fadeEdges(5.0, 40.0);
    return s;
  });
  range("medal", 2, Level::Hit, [](int i) {
    const double root = i == 1 ? 79.0 : 84.0;
    Signal s = arpeggio({{root, 0.0}, {root + 7, 0.08}, {root + 12, 0.16}}, 0.9, true);
    reverb(s, 0.6, 0.35);
    return s;
  });
  range("multiplier", 2, Level::Soft, [](int i) {  // a rising sweep: higher for the higher step
    const double from = 500.0 * i, to = 1500.0 * i;
    Signal s = tone(0.25, Wave::Square, glide(from, to, 0.2), envelopeGain(perc(0.18)), 1, 0.25);
    lowPass(s, constant(5000.0));
    echo(s, 0.08, 0.35, 0.4);
    return s;
  });
  range("musicStop", 6, Level::Hit, [](int i) { return musicStop(i - 1); });
  range("pickup", 3, Level::Soft, [](int i) {  // a star: bright two-note ding
    const double root = 84.0 + 2.0 * (i - 1);
    Signal s = arpeggio({{root, 0.0}, {root + 7, 0.05}}, 0.3, true);
    return s;
  });
  range("pickupAppear", 3, Level::Soft, [](int i) {  // a soft shimmer as a pickup pops in
    Signal s(0.6);
    for (int k = 0; k < 6; ++k) s.mix(bell(midiHz(88.0 + 2 * i + 2 * k), 0.2, 1.0), 0.03 * k, 0.25f);
    reverb(s, 0.4, 0.3);
    return s;
  });
  range("pop", 3, Level::Soft, [](int i) {  // bubble pop: a quick upward blip
    const double base = 500.0 + 120.0 * i;
    Signal s = tone(0.08, Wave::Sine, glide(base, base * 3.0, 0.04), envelopeGain(perc(0.03, 0.001)));
    s.mix(noiseBurst(0.01, perc(0.003), 2000.0, 0.0, 600 + i), 0.0, 0.4f);
    return s;
  });
  range("powerUp", 2, Level::Hit, [](int i) {  // an ascending arpeggio run
    std::vector<std::pair<double, double>> notes;
    const double root = 67.0 + 5.0 * (i - 1);
    const double steps[8] = {0, 4, 7, 12, 16, 19, 24, 28};
    for (int k = 0; k < 8; ++k) notes.emplace_back(root + steps[k], 0.045 * k);
    Signal s = arpeggio(notes, 0.25, false);
    echo(s, 0.09, 0.3, 0.3);
    return s;
  });
  range("progress", 6, Level::Soft, [](int i) {  // counting ticks, one step up each
    return blip(midiHz(76.0 + 2.0 * i), 0.04, Wave::Square, 0.25);
  });
  add("reached", Level::Hit, [] { return jingle({72, 76, 79, 84, 88}, 0.09, 48); });
  range("rocket", 3, Level::Hit, [](int i) {  // a rocket roaring past
    const double len = 1.3 + 0.1 * i;
    Signal s = noiseBurst(len, held(0.08, len * 0.5, len * 0.45, 0.8), 0.0, 0.0, 700 + i);
    lowPass(s, [len](double t) { return 600.0 + 2500.0 * std::sin(kPi * std::min(t / len, 1.0)); }, 1.2);
    s.mix(tone(len, Wave::Saw, glide(70.0, 45.0, len), envelopeGain(held(0.05, len * 0.6, len * 0.4))), 0.0, 0.3f);
    saturate(s, 1.5);
    return s;
  });
  for (int i = 1; i <= 3; ++i) add(numbered("saw", i), Level::Loop, [i] { return sawLoop(i); }, true);
  range("sawBuff", 3, Level::Hit, [](int i) {  // blade on blade: a screech
    Signal s = grind(800 + i, 0.6, 3500.0 + 500.0 * i);
    s.mix(tone(0.6, Wave::Saw, glide(2200.0 + 200 * i, 1600.0, 0.6), envelopeGain(perc(0.35))), 0.0, 0.3f);
    return s;
  });
  range("shred", 2, Level::Hit, [](int i) {  // a character shredded: grind plus juice
    Signal s = grind(900 + i, 0.7, 1800.0 + 300.0 * i);
    s.mix(splat(910 + i, 0.5), 0.1, 0.9f);
    return s;
  });
  for (int i = 1; i <= 4; ++i) {
    add("shred0" + std::to_string(i) + "Dry", Level::Hit, [i] { return grind(920 + i, 0.5 + 0.05 * i, 1500.0 + 350.0 * i); });
  }
  range("sparkle", 2, Level::Soft, [](int i) {  // a twinkle of high bells
    Signal s(1.0);
    SynthRandom rng(1000 + i);
    for (int k = 0; k < 8; ++k) {
      s.mix(bell(midiHz(91.0 + rng.pick(8)), 0.25, 1.2), 0.06 * k, 0.2f);
    }
    reverb(s, 0.6, 0.4);
    return s;
  });
  range("splat", 3, Level::Hit, [](int i) { return splat(1100 + i, 0.35 + 0.05 * i); });
  add("starMan", Level::Loop, [] { return starManLoop(false); }, true);
  range("switchDown", 2, Level::Soft, [](int i) {  // a button pressed: low click
    Signal s = noiseBurst(0.03, perc(0.006), 300.0, 3000.0, 1200 + i);
    s.mix(thump(500.0 - 40 * i, 200.0, 0.02), 0.0, 0.6f);
    return s;
  });
  range("switchUp", 2, Level::Soft, [](int i) {  // released: a brighter click
    Signal s = noiseBurst(0.02, perc(0.004), 1500.0, 8000.0, 1300 + i);
    s.mix(thump(1200.0 + 100 * i, 600.0, 0.015), 0.0, 0.5f);
    return s;
  });
  range("swoosh", 5, Level::Hit, [](int i) {
    return whoosh(1400 + i, 0.25 + 0.05 * i, 400.0 + 100.0 * i, 3500.0 + 300.0 * i);
  });
  range("unlock", 5, Level::Hit, [](int i) {  // the row of four, then the fifth as the finale
    if (i == 5) return jingle({72, 76, 79, 84, 79, 84, 88}, 0.08, 48);
    Signal s = bell(midiHz(72.0 + 2.0 * (i - 1) + (i > 2 ? 1 : 0)), 0.7);
    s.mix(thump(300.0, 120.0, 0.05), 0.0, 0.3f);
    return s;
  });
  add("unlocked", Level::Hit, [] { return jingle({67, 72, 76, 79, 84}, 0.07, 48); });
  add("unlockJingle", Level::Pad, [] {  // the reveal's suspense: a slow music-box figure
    return jingle({76, 79, 83, 84, 83, 79, 76, 79, 83, 86, 88, 91}, 0.25, 52);
  });
  range("windowClean", 3, Level::Soft, [](int i) {  // squeaky rubbing on glass
    const double len = 0.4 + 0.05 * i;
    Signal s = tone(len, Wave::Saw, [=](double t) {
      return 1100.0 + 150.0 * i + 250.0 * std::sin(2 * kPi * 6.0 * t) + 60.0 * std::sin(2 * kPi * 47.0 * t);
    }, envelopeGain(held(0.03, len - 0.1, 0.07)));
    bandPass(s, 2200.0, 2.0);
    return s;
  });
  add("woof", Level::Hit, woof);
  return r;
}

}  // namespace

const std::vector<EffectRecipe>& effectRecipes() {
  static const std::vector<EffectRecipe> recipes = buildRecipes();
  return recipes;
}

void master(Signal& s, Level level, bool loops) {
  if (loops) {
    s.removeDc();
  } else {
    highPass(s, 20.0);                 // no DC or sub-bass rumble from saturation
    s.fadeEdges(1.0, 15.0);            // no click at either end of a one-shot
  }
  switch (level) {
    // Dense sounds are held back by their RMS so a grind never drowns a star pickup.
    case Level::Hit: s.normaliseRms(-14.0, -1.2); break;  // Vorbis may overshoot a little
    case Level::Soft: s.normaliseRms(-18.0, -4.0); break;
    case Level::Pad: s.normalise(-3.0); break;
    case Level::Loop: s.normaliseRms(-20.0, -4.0); break;
    case Level::Ambient: s.normaliseRms(-28.0, -10.0); break;
  }
}

}  // namespace assetgen::audio
