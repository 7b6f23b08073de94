#pragma once
// Small sound files for the audio tests, written with libsndfile into a folder of their own
// that is removed afterwards.

#include <filesystem>
#include <string>

namespace qv::test {

class SoundFiles {
 public:
  SoundFiles();
  ~SoundFiles();
  SoundFiles(const SoundFiles&) = delete;
  SoundFiles& operator=(const SoundFiles&) = delete;

  // A 440 Hz sine lasting exactly ms (frames = ms * rate / 1000).
  std::string wav(const std::string& name, int ms, int rate = 8000, int channels = 1);
  std::string ogg(const std::string& name, int ms, int rate = 22050, int channels = 1);
  std::string mp3(const std::string& name, int ms, int rate = 22050, int channels = 1);
  // Any bytes under a sound's name.
  std::string raw(const std::string& name, const std::string& bytes);
  std::string missing(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::string write(const std::string& name, int ms, int rate, int channels, int format);
  std::filesystem::path dir_;
};

}  // namespace qv::test
