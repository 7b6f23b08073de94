#pragma once
// A loaded sound: either a whole sound (effects) or a stream decoded a little at a time while
// it plays (music, long loops), which carries on from where it was stopped. A whole sound is
// decoded into one buffer, or, when it is long, decoded from its file on each play as a
// stream is (playsFromFile). Handles are shared: the game's sound table, and every channel
// playing it, hold one.

#include <cstdint>
#include <memory>
#include <string>

namespace qv {

class AlBuffer;
class SoundFile;

class Sound {
 public:
  enum class Kind { Whole, Stream };

  // Made by Audio::loadSound / loadStream. Takes ownership of the file (a stream's, open
  // while it plays) and of the buffer (nullptr without an output device).
  Sound(std::string path, Kind kind, std::int64_t frames, int sampleRate, int channels,
        std::unique_ptr<SoundFile> streamFile, std::unique_ptr<AlBuffer> buffer);
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  const std::string& path() const { return path_; }
  Kind kind() const { return kind_; }
  bool isStream() const { return kind_ == Kind::Stream; }
  std::int64_t frames() const { return frames_; }
  int sampleRate() const { return rate_; }  // Hz
  int channels() const { return channels_; }  // 1 or 2; only mono sounds are placed by position
  double durationMs() const { return 1000.0 * static_cast<double>(frames_) / rate_; }

  // A stream remembers where it was stopped and carries on from there next time; reaching
  // its end, or rewind(), puts it back at the start.
  std::int64_t streamFrame() const { return streamFrame_; }
  void setStreamFrame(std::int64_t frame);
  void rewind() { setStreamFrame(0); }
  // The channel a stream is playing on, 0 when idle (a stream plays on one channel at once).
  int streamChannel() const { return streamChannel_; }
  void setStreamChannel(int channel) { streamChannel_ = channel; }

  // A stream made for an output device decodes from its file while it plays; the file is
  // open only then (Audio opens it for each play, the channel closes it at the end).
  bool decodesFromFile() const { return decodesFromFile_; }
  void setDecodesFromFile(bool decodes) { decodesFromFile_ = decodes; }
  SoundFile* streamFile() const { return streamFile_.get(); }
  void openStreamFile(std::unique_ptr<SoundFile> file);
  void closeStreamFile();
  AlBuffer* buffer() const { return buffer_.get(); }
  // A whole sound too long to keep decoded: each play decodes it from its file a little at a
  // time, as a stream does, but from the start, on as many channels at once as it is asked.
  bool playsFromFile() const { return playsFromFile_; }
  void setPlaysFromFile(bool fromFile) { playsFromFile_ = fromFile; }
  // A whole sound whose file is decoded when it first plays (Audio::loadSoundOnDemand).
  bool decodesOnFirstPlay() const { return decodesOnFirstPlay_; }
  void setDecodesOnFirstPlay(bool later) { decodesOnFirstPlay_ = later; }
  // The decoded sound; frames is what decoded (a truncated file lasts that long).
  void setBuffer(std::unique_ptr<AlBuffer> buffer, std::int64_t frames);

 private:
  std::string path_;
  Kind kind_;
  std::int64_t frames_;
  int rate_;
  int channels_;
  std::int64_t streamFrame_ = 0;
  int streamChannel_ = 0;
  bool decodesFromFile_ = false;
  bool decodesOnFirstPlay_ = false;
  bool playsFromFile_ = false;
  std::unique_ptr<SoundFile> streamFile_;
  std::unique_ptr<AlBuffer> buffer_;
};

}  // namespace qv
