#pragma once
// A sound file opened through libsndfile (WAV, Ogg Vorbis, FLAC, MP3 ...), read as 16-bit
// frames of one or two channels: files with more channels are mixed down to mono.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sf_private_tag;

namespace qv {

class Log;

class SoundFile {
 public:
  // Sample rates outside this range (Hz) are refused as broken files.
  static constexpr int kMinRate = 1000;
  static constexpr int kMaxRate = 384000;

  // nullptr, with a log line naming the file, when it is missing, not a sound libsndfile
  // knows, or holds no frames.
  static std::unique_ptr<SoundFile> open(const std::string& path, Log& log);

  ~SoundFile();
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;

  std::int64_t frames() const { return frames_; }  // as the file's header states it
  int sampleRate() const { return rate_; }         // Hz
  int channels() const { return outChannels_; }    // of the frames read: 1 or 2
  double durationMs() const { return 1000.0 * static_cast<double>(frames_) / rate_; }

  // Appends up to maxFrames frames to out; returns the frames read (0 at the end or on a
  // decoding error, so a truncated file simply ends early).
  std::size_t read(std::size_t maxFrames, std::vector<std::int16_t>& out);
  // Moves the read position to that frame; false when the file cannot seek there.
  bool seek(std::int64_t frame);

 private:
  SoundFile(sf_private_tag* file, std::int64_t frames, int rate, int fileChannels);

  sf_private_tag* file_;
  std::int64_t frames_;
  int rate_;
  int fileChannels_;
  int outChannels_;
  std::vector<std::int16_t> scratch_;
};

}  // namespace qv
