/*
 * Turns a table of themes into finished voice clips. readVoiceThemes checks the JSON and takes the
 * counts from it, voiceClips expands them into one record per clip with its words and speaker, and
 * renderVoiceClip has a record spoken to a WAV, then trims, levels and encodes it. The kind
 * strings tie these steps together: the same four names select JSON fields, counts, line lists and
 * file names.
 */
#include "tools/assetgen/audio/VoiceClips.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "tools/assetgen/audio/OggFile.h"

namespace assetgen::audio {

namespace {

// Several lines per kind so a theme never says the same thing twice; each theme starts at a
// different line so neighbouring themes do not sound alike.
const std::vector<std::string>& linesFor(const std::string& kind) {
  static const std::vector<std::string> dead = {"Aaargh!", "Noooo!", "Ouch!", "Oh no!", "Eek!",
                                                "Ow ow ow!", "Yikes!", "Blaaargh!", "Gah!", "Waaah!", "Ooof!"};
  static const std::vector<std::string> jump = {"Wheee!", "Hup!", "Yahoo!", "Boing!", "Woohoo!",
                                                "Hop!", "Whoa!", "Up we go!"};
  static const std::vector<std::string> negative = {"Hmph!", "Nope!", "Oh dear.", "Ugh!", "Boo!",
                                                    "Meh.", "Uh oh.", "Nuh uh!", "Not again!",
                                                    "Hmm, no.", "Bah!", "Whatever."};
  static const std::vector<std::string> positive = {"Yay!", "Yes!", "Nice!", "Oh yeah!",
                                                    "Awesome!", "Hooray!", "Cool!", "Woo!"};
  if (kind == "dead") return dead;
  if (kind == "jump") return jump;
  if (kind == "negative") return negative;
  // Any kind not matched above gets the positive lines, so a new kind needs its own list and test
  // here.
  return positive;
}

// One voice per theme: espeak-ng variant, pitch and speed.
SpeakerVoice speakerFor(const std::string& theme) {
  static const std::vector<SpeakerVoice> voices = {
      {"en+m1", 45, 170}, {"en+f1", 60, 180}, {"en+m3", 30, 160}, {"en+f2", 70, 190},
      {"en+m2", 55, 175}, {"en+f3", 50, 165}, {"en+m4", 40, 185}, {"en+f4", 75, 200},
      {"en+m5", 20, 150}, {"en+f5", 65, 175}, {"en+m6", 60, 195}, {"en+croak", 35, 160},
      {"en+m7", 50, 170}, {"en-us+f2", 80, 210}, {"en+klatt", 45, 180}, {"en-us+m3", 65, 190},
      {"en+klatt2", 55, 170}, {"en-us+f4", 40, 160}};
  // Must be caught before the conversion below, because std::stoi throws on a name without leading
  // digits.
  if (theme == "micro") return {"en+f4", 99, 230};
  // Numbered names count from 1, so "07" picks index 6, the en+m4 voice. The order of the table
  // therefore fixes which theme has which voice, and a new numbered theme needs a new entry.
  const int index = std::stoi(theme) - 1;
  assert(index >= 0 && index < static_cast<int>(voices.size()));
  return voices[static_cast<std::size_t>(index)];
}

}  // namespace

// The ratio must be above zero. Output sample 5 at ratio 1.5 reads position 7.5, halfway between
// inputs 7 and 8. Where no right-hand neighbour exists the result is 0.
std::vector<float> resample(const std::vector<float>& in, double ratio) {
  std::vector<float> out(static_cast<std::size_t>(in.size() / ratio));
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double x = i * ratio;
    const std::size_t k = static_cast<std::size_t>(x);
    const double f = x - k;
    out[i] = k + 1 < in.size() ? static_cast<float>(in[k] * (1 - f) + in[k + 1] * f) : 0.0f;
  }
  return out;
}

// An unknown kind counts as 0, so voiceClips makes no clips for it.
int VoiceTheme::count(const std::string& kind) const {
  if (kind == "dead") return dead;
  if (kind == "jump") return jump;
  if (kind == "negative") return negative;
  if (kind == "positive") return positive;
  return 0;
}

std::optional<std::vector<VoiceTheme>> readVoiceThemes(const std::filesystem::path& dataDir,
                                                       std::string& why) {
  const auto file = dataDir / "voiceThemes.json";
  std::ifstream in(file);
  // The last argument turns exceptions off: bad JSON comes back as a discarded value, which the
  // next test reports together with a file that could not be opened.
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (!in || doc.is_discarded() || !doc.is_object() || !doc.contains("themes") ||
      !doc["themes"].is_array()) {
    why = file.string() + ": not a table of voice themes";
    return std::nullopt;
  }
  std::vector<VoiceTheme> themes;
  for (const auto& row : doc["themes"]) {
    VoiceTheme t;
    if (!row.is_object() || !row.contains("name") || !row["name"].is_string()) {
      why = file.string() + ": a theme without a name";
      return std::nullopt;
    }
    t.name = row["name"].get<std::string>();
    // Each count is checked before the unconditional reads below. One bad row rejects the whole
    // table, so a caller never gets part of it.
    for (const std::string& kind : voiceKinds()) {
      if (!row.contains(kind) || !row[kind].is_number_integer() || row[kind].get<int>() < 0) {
        why = file.string();
        why.append(": theme ").append(t.name).append(" has no count of ").append(kind);
        return std::nullopt;
      }
    }
    // The fields are filled by name, so a kind added to voiceKinds() also needs a field, a line
    // here and a case in count().
    t.dead = row["dead"].get<int>();
    t.jump = row["jump"].get<int>();
    t.negative = row["negative"].get<int>();
    t.positive = row["positive"].get<int>();
    themes.push_back(std::move(t));
  }
  return themes;
}

const std::vector<std::string>& voiceKinds() {
  static const std::vector<std::string> kinds = {"dead", "jump", "negative", "positive"};
  return kinds;
}

// Pads to two digits: dead 7 becomes dead07.ogg, and 12 stays dead12.ogg.
std::filesystem::path VoiceClip::relativePath() const {
  const std::string nn = (number < 10 ? "0" : "") + std::to_string(number);
  return std::filesystem::path("voices") / theme / (kind + nn + ".ogg");
}

std::vector<VoiceClip> voiceClips(const std::vector<VoiceTheme>& themes) {
  std::vector<VoiceClip> clips;
  int themeIndex = 0;
  for (const VoiceTheme& theme : themes) {
    for (const std::string& kind : voiceKinds()) {
      const auto& lines = linesFor(kind);
      // With at least as many lines as clips, the rotation below cannot give a theme the same line
      // twice.
      assert(static_cast<int>(lines.size()) >= theme.count(kind));
      for (int n = 1; n <= theme.count(kind); ++n) {
        VoiceClip c;
        c.theme = theme.name;
        c.kind = kind;
        c.number = n;
        // Each theme starts three lines after the one before, wrapping at the end of the list. The
        // third theme's jump 4 gives (3 + 6) % 8 = 1, "Hup!". The offset follows the position in
        // the table while the voice follows the name, so reordering themes changes their words but
        // not their speakers.
        c.text = lines[static_cast<std::size_t>(n - 1 + themeIndex * 3) % lines.size()];
        c.speaker = speakerFor(theme.name);
        c.pitchShift = theme.name == "micro" ? 1.4 : 1.0;  // tiny character, tiny voice
        clips.push_back(std::move(c));
      }
    }
    ++themeIndex;
  }
  return clips;
}

std::vector<float> trimSilence(const std::vector<float>& samples, float threshold) {
  std::size_t first = 0, last = samples.size();
  while (first < last && std::fabs(samples[first]) < threshold) ++first;
  while (last > first && std::fabs(samples[last - 1]) < threshold) --last;
  // Keep a breath either side so the attack and the tail are not cut.
  const std::size_t pad = kVoiceSampleRate / 100;
  // The pad is 220 samples, and the test avoids unsigned wrap near the start. When everything is
  // below the threshold, both ends meet at the end of the input and up to 220 quiet samples are
  // returned, so the result is not empty.
  first = first > pad ? first - pad : 0;
  last = std::min(samples.size(), last + pad);
  return {samples.begin() + static_cast<std::ptrdiff_t>(first),
          samples.begin() + static_cast<std::ptrdiff_t>(last)};
}

bool renderVoiceClip(const VoiceClip& clip, const std::filesystem::path& outFile,
                     const std::filesystem::path& scratchDir, std::string& error) {
  // Theme, kind and number together keep the scratch files of different clips apart.
  const auto wav = scratchDir / (clip.theme + "_" + clip.kind + std::to_string(clip.number) + ".wav");
  if (!speakToWav(clip.speaker, clip.text, wav, error)) return false;
  std::vector<float> samples;
  int rate = 0;
  const bool read = readMono(wav, samples, rate, error);
  std::error_code ignored;
  // Removed before the read result is looked at, so the WAV goes in either case. The separate
  // error code leaves readMono's message intact.
  std::filesystem::remove(wav, ignored);
  if (!read) return false;
  // Comes before trimming, because the trim pad and the fade are counted in samples at the voice
  // rate. A 44100 Hz input would give a ratio of 2.
  if (rate != kVoiceSampleRate) {
    samples = resample(samples, static_cast<double>(rate) / kVoiceSampleRate);
  }
  samples = trimSilence(samples, 0.01f);
  if (clip.pitchShift != 1.0) samples = resample(samples, clip.pitchShift);
  float peak = 0.0f;
  for (float v : samples) peak = std::max(peak, std::fabs(v));
  // Guards the division by the peak below and turns a silent clip into an error instead of an
  // empty sound.
  if (samples.empty() || peak <= 0.0f) {
    error = "espeak-ng gave silence for \"" + clip.text + "\"";
    return false;
  }
  // -1 dB is about 0.891 of full scale, so a peak of 0.5 gets a gain of 1.78. It is measured after
  // resampling, since interpolation can lower peaks.
  const float gain = static_cast<float>(std::pow(10.0, -1.0 / 20.0) / peak);
  // 110 samples, about 5 ms, or half the clip if that is less, so the two ramps never overlap.
  // They bring the first and last samples to zero, which avoids clicks.
  const std::size_t fade = std::min<std::size_t>(samples.size() / 2, kVoiceSampleRate / 200);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    float g = gain;
    if (i < fade) g *= static_cast<float>(i) / fade;
    if (samples.size() - 1 - i < fade) g *= static_cast<float>(samples.size() - 1 - i) / fade;
    samples[i] *= g;
  }
  return writeOggVorbis(outFile, samples, kVoiceSampleRate, 0.4, error);
}

}  // namespace assetgen::audio
