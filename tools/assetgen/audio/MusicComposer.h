#pragma once
// The background music: twelve looping tracks in each of three styles (normal, chiptune "c_",
// Christmas "x_"), composed from a fixed generator state so every build gives the same notes.
// Each style keeps one key and tempo; a track is a whole number of bars rendered circularly,
// so its end runs straight into its start.

#include <string>
#include <vector>

#include "tools/assetgen/audio/Synth.h"

namespace assetgen::audio {

enum class MusicStyle { Normal, Chiptune, Christmas };

enum class TrackKind { MenuIntro, RunIntro, Instrumental, Vocals };

struct MusicTrack {
  MusicStyle style = MusicStyle::Normal;
  TrackKind kind = TrackKind::Instrumental;
  int number = 0;     // 1..9 for instrumentals, 0 otherwise
  std::string name;   // file name without extension ("c_musicInstrumental03"); seeds the notes
};

// "", "c_" or "x_".
std::string stylePrefix(MusicStyle style);

// All 39 tracks: for each style two intros, nine instrumentals, one vocal track, and the
// "_a" instrumental that Android plays instead of the sequence.
std::vector<MusicTrack> musicTracks();

// A sung syllable (from espeak-ng) and the pitch it was sung at, for the vocal tracks.
struct Syllable {
  Signal sound;       // at kSampleRate
  double hz = 200.0;  // detected fundamental
};

// The nonsense syllables the vocal tracks are sung with.
const std::vector<std::string>& vocalSyllableTexts();

// Composes and renders one track. `syllables` is used only by the vocal track (may be empty:
// the lead instrument then carries the tune). The result is mastered and loops seamlessly.
Signal composeTrack(const MusicTrack& track, const std::vector<Syllable>& syllables);

// Track length in seconds, before rendering (a whole number of bars).
double trackSeconds(const MusicTrack& track);

}  // namespace assetgen::audio
