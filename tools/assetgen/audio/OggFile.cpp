/*
 * Moves sound between float sample vectors and files through libsndfile: one function encodes a
 * single channel, the other decodes and averages however many it finds. Each reports trouble
 * through its return value and an error string.
 */
#include "tools/assetgen/audio/OggFile.h"

#include <sndfile.hh>

#include <system_error>

namespace assetgen::audio {

bool writeOggVorbis(const std::filesystem::path& path, const std::vector<float>& samples,
                    int sampleRate, double quality, std::string& error) {
  std::filesystem::path temp = path;
  temp += ".part";
  {
    // SndfileHandle is libsndfile's own RAII owner of the SNDFILE handle.
    SndfileHandle file(temp.string(), SFM_WRITE, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, sampleRate);
    if (!file) {
      error = "cannot create " + temp.string() + ": " + sf_strerror(nullptr);
      return false;
    }
    // Set before the first write, because libsndfile no longer accepts a new quality once encoding
    // has begun.
    file.command(SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    const sf_count_t count = static_cast<sf_count_t>(samples.size());
    if (file.write(samples.data(), count) != count) {
      error = "cannot write " + temp.string() + ": " + file.strError();
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return false;
    }
  }  // closed (and flushed) here
  // The handle's block has ended by now, so the encoder's last pages are already in the file that
  // gets the final name.
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    error = "cannot rename " + temp.string() + ": " + ec.message();
    return false;
  }
  return true;
}

bool readMono(const std::filesystem::path& path, std::vector<float>& samples, int& sampleRate,
              std::string& error) {
  SndfileHandle file(path.string());
  if (!file || file.channels() < 1) {
    error = "cannot read " + path.string();
    return false;
  }
  const int channels = file.channels();
  std::vector<float> interleaved(static_cast<std::size_t>(file.frames()) * channels);
  const sf_count_t got = file.readf(interleaved.data(), file.frames());
  // Sized by the frames really decoded, which may be fewer than the file announced. Averaging
  // instead of summing keeps the mix in range: a stereo frame of 0.5 and -0.1 becomes 0.2.
  samples.assign(static_cast<std::size_t>(got), 0.0f);
  for (sf_count_t i = 0; i < got; ++i) {
    float sum = 0.0f;
    for (int c = 0; c < channels; ++c) sum += interleaved[static_cast<std::size_t>(i * channels + c)];
    samples[static_cast<std::size_t>(i)] = sum / static_cast<float>(channels);
  }
  sampleRate = file.samplerate();
  return true;
}

}  // namespace assetgen::audio
