/*
 * Creates short audio files on disk for tests to load by path. The methods for encoded sounds
 * differ only in the libsndfile format they pass to one shared writer, which synthesises the sine;
 * raw bytes skip that writer. Each object owns one folder, so returned paths are good only while
 * it lives, and writing the same name twice replaces the first file.
 */
#include "SoundFiles.h"

#include <sndfile.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace qv::test {

SoundFiles::SoundFiles() {
  // The process id keeps test processes running side by side apart, and the atomic counter does
  // the same for objects within one process.
  static std::atomic<int> next{0};
  dir_ = std::filesystem::temp_directory_path() /
         ("qv_audio_" + std::to_string(::getpid()) + "_" + std::to_string(next++));
  std::filesystem::create_directories(dir_);
}

SoundFiles::~SoundFiles() {
  // With an error code, a failed removal is ignored; a filesystem exception leaving a destructor
  // would end the program.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string SoundFiles::wav(const std::string& name, int ms, int rate, int channels) {
  return write(name, ms, rate, channels, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

std::string SoundFiles::ogg(const std::string& name, int ms, int rate, int channels) {
  return write(name, ms, rate, channels, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
}

std::string SoundFiles::mp3(const std::string& name, int ms, int rate, int channels) {
  return write(name, ms, rate, channels, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
}

std::string SoundFiles::raw(const std::string& name, const std::string& bytes) {
  const auto path = (dir_ / name).string();
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string SoundFiles::write(const std::string& name, int ms, int rate, int channels, int format) {
  const auto path = (dir_ / name).string();
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // No handle exists after a failed open, so the null argument asks libsndfile for its last global
  // error.
  if (!file) throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
  // Dividing last keeps short lengths exact: 250 ms at 8000 Hz is 2000 frames. A part of a frame
  // is cut off.
  const long frames = static_cast<long>(ms) * rate / 1000;
  std::vector<float> samples(static_cast<std::size_t>(frames * channels));
  for (long f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      samples[static_cast<std::size_t>(f * channels + c)] =
          0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(f) / rate));
  // The count is in frames, not samples; samples are interleaved, with the same value in every
  // channel.
  sf_writef_float(file, samples.data(), frames);
  sf_close(file);
  return path;
}

}  // namespace qv::test
