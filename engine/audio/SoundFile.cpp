#include "engine/audio/SoundFile.h"

#include <sndfile.h>

#include "engine/core/Log.h"

namespace qv {

std::unique_ptr<SoundFile> SoundFile::open(const std::string& path, Log& log) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    log.write("Audio: cannot open sound '" + path + "': " + sf_strerror(nullptr));
    return nullptr;
  }
  if (info.frames <= 0 || info.channels <= 0) {
    log.write("Audio: sound '" + path + "' holds no audio");
    sf_close(file);
    return nullptr;
  }
  if (info.samplerate < kMinRate || info.samplerate > kMaxRate) {
    log.write("Audio: sound '" + path + "' has an unplayable rate of " + std::to_string(info.samplerate) + " Hz");
    sf_close(file);
    return nullptr;
  }
  // Float samples beyond full scale are clipped rather than wrapped when read as 16-bit.
  // (Clipping, not scaling: scaling makes libsndfile decode the whole file to find its peak
  // on open, which costs seconds for a sound set.)
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return std::unique_ptr<SoundFile>(new SoundFile(file, info.frames, info.samplerate, info.channels));
}

SoundFile::SoundFile(sf_private_tag* file, std::int64_t frames, int rate, int fileChannels)
    : file_(file),
      frames_(frames),
      rate_(rate),
      fileChannels_(fileChannels),
      outChannels_(fileChannels == 2 ? 2 : 1) {}

SoundFile::~SoundFile() { sf_close(file_); }

std::size_t SoundFile::read(std::size_t maxFrames, std::vector<std::int16_t>& out) {
  if (maxFrames == 0) return 0;
  if (fileChannels_ == outChannels_) {
    const std::size_t start = out.size();
    out.resize(start + maxFrames * static_cast<std::size_t>(outChannels_));
    const sf_count_t got = sf_readf_short(file_, out.data() + start, static_cast<sf_count_t>(maxFrames));
    const std::size_t frames = got > 0 ? static_cast<std::size_t>(got) : 0;
    out.resize(start + frames * static_cast<std::size_t>(outChannels_));
    return frames;
  }
  // Mix every channel into one.
  scratch_.resize(maxFrames * static_cast<std::size_t>(fileChannels_));
  const sf_count_t got = sf_readf_short(file_, scratch_.data(), static_cast<sf_count_t>(maxFrames));
  const std::size_t frames = got > 0 ? static_cast<std::size_t>(got) : 0;
  // resize, not reserve: reserving the exact size on every call would copy a whole-sound
  // decode over again for each chunk.
  const std::size_t start = out.size();
  out.resize(start + frames);
  for (std::size_t f = 0; f < frames; ++f) {
    int sum = 0;
    for (int c = 0; c < fileChannels_; ++c) sum += scratch_[f * static_cast<std::size_t>(fileChannels_) + static_cast<std::size_t>(c)];
    out[start + f] = static_cast<std::int16_t>(sum / fileChannels_);
  }
  return frames;
}

bool SoundFile::seek(std::int64_t frame) {
  return sf_seek(file_, static_cast<sf_count_t>(frame), SEEK_SET) >= 0;
}

}  // namespace qv
