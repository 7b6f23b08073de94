#pragma once
// Runs espeak-ng to speak a text into a WAV file. The binary is started directly with a fixed
// argument list (posix_spawnp, no shell), so no text can ever be read as a command.

#include <filesystem>
#include <string>
#include <vector>

namespace assetgen::audio {

struct SpeakerVoice {
  std::string voice;   // espeak-ng voice and variant, "en+m3"
  int pitch = 50;      // 0..99
  int speed = 175;     // words per minute
};

// The argument list (without the program name) that speaks `text` into `wavPath`.
std::vector<std::string> espeakArguments(const SpeakerVoice& v, const std::string& text,
                                         const std::filesystem::path& wavPath);

// Speaks `text` into a 22 050 Hz mono WAV file. Returns false and fills `error` on failure.
bool speakToWav(const SpeakerVoice& v, const std::string& text,
                const std::filesystem::path& wavPath, std::string& error);

// espeak-ng's version line (part of every voice clip's cache key), or "" when it cannot run.
std::string espeakVersion(const std::filesystem::path& scratchDir);

}  // namespace assetgen::audio
