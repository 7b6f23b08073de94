#pragma once
// The character voices: eighteen themes plus the high-pitched "micro", each with a number of
// short exclamations of four kinds, spoken by espeak-ng with a voice of its own.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/assetgen/audio/Espeak.h"

namespace assetgen::audio {

inline constexpr int kVoiceSampleRate = 22050;  // Hz, espeak-ng's own rate

struct VoiceTheme {
  std::string name;  // "01" .. "18", "micro"
  int dead = 0, jump = 0, negative = 0, positive = 0;
  int count(const std::string& kind) const;
};

// Every theme with its clip count per kind, in theme order, from DATA/voiceThemes.json (the
// table the game reads too). Null with `why` set when the file is missing or broken.
std::optional<std::vector<VoiceTheme>> readVoiceThemes(const std::filesystem::path& dataDir,
                                                       std::string& why);

// The four kinds, in file order.
const std::vector<std::string>& voiceKinds();

struct VoiceClip {
  std::string theme;
  std::string kind;
  int number = 1;          // 1 .. count
  std::string text;        // what is said
  SpeakerVoice speaker;
  double pitchShift = 1.0; // extra resampling factor after speaking (>1 is higher)
  std::filesystem::path relativePath() const;  // voices/THEME/KINDNN.ogg
};

// Every clip of every theme, each with its words and voice.
std::vector<VoiceClip> voiceClips(const std::vector<VoiceTheme>& themes);

// Speaks one clip into `outFile` (Ogg Vorbis): trimmed, pitch-shifted, peak -1 dBFS.
// `scratchDir` holds the temporary WAV. Returns false and fills `error` on failure.
bool renderVoiceClip(const VoiceClip& clip, const std::filesystem::path& outFile,
                     const std::filesystem::path& scratchDir, std::string& error);

// Linear-interpolation resampling: `ratio` input samples per output sample (>1 shortens the
// sound and raises its pitch). Used for the voice clips and the sung syllables alike.
std::vector<float> resample(const std::vector<float>& in, double ratio);

// A spoken clip without its quiet start and end (below `threshold`), keeping 10 ms of breath
// either side; levels are left as they are (exposed for the vocal tracks and tests).
std::vector<float> trimSilence(const std::vector<float>& samples, float threshold);

}  // namespace assetgen::audio
