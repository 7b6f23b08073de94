#pragma once
// The length, rate and channel count of an Ogg Vorbis file, read from its pages without
// decoding: the identification header on the first page, the end position on the last.
// Opening a file through the decoder builds its codebooks, which cost more than everything
// else a silent audio layer (no device: headless runs, tests) does with a sound set.

#include <cstdint>
#include <optional>
#include <string>

namespace qv {

struct SoundFacts {
  std::int64_t frames = 0;  // the last page's granule position: frames per channel
  int sampleRate = 0;       // Hz
  int fileChannels = 0;     // as stored, before any mix-down
};

// Nothing when the file is not a well-formed Ogg Vorbis stream whose first and last pages
// read back with good checksums (the caller then asks the decoder, which says what is wrong).
std::optional<SoundFacts> readOggVorbisFacts(const std::string& path);

}  // namespace qv
