#pragma once
// Reading and writing sound files through libsndfile. Writes go to a temporary file that is
// renamed into place, so an interrupted run never leaves a half-written sound behind.

#include <filesystem>
#include <string>
#include <vector>

namespace assetgen::audio {

// Writes mono float samples (-1..1) at `sampleRate` Hz as Ogg Vorbis. `quality` is Vorbis'
// VBR quality 0..1. Returns false and fills `error` on failure.
bool writeOggVorbis(const std::filesystem::path& path, const std::vector<float>& samples,
                    int sampleRate, double quality, std::string& error);

// Reads any file libsndfile knows, mixed down to mono. Returns false and fills `error`.
bool readMono(const std::filesystem::path& path, std::vector<float>& samples, int& sampleRate,
              std::string& error);

}  // namespace assetgen::audio
