/*
 * Builds one list of jobs from the effect recipes, music tracks and voice clips, each job carrying
 * an output path, a recipe hash and a closure that makes the file. generateSounds drops the jobs
 * whose hash and file are still current, then runs the rest on a pool of threads. The build stamp
 * has no lock: it is read before the threads start and updated after they have joined. All jobs
 * share one scratch folder, which is removed at the end.
 */
#include "tools/assetgen/audio/AudioAssets.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <iostream>
#include <thread>
#include <vector>

#include "tools/assetgen/audio/BuildStamp.h"
#include "tools/assetgen/audio/EffectRecipes.h"
#include "tools/assetgen/audio/MusicComposer.h"
#include "tools/assetgen/audio/OggFile.h"
#include "tools/assetgen/audio/PitchDetect.h"
#include "tools/assetgen/audio/VoiceClips.h"

namespace assetgen::audio {

namespace {

// Bump one of these after changing the synthesiser, the composer or the voice processing:
// every output of that family is then made again.
constexpr int kEffectsVersion = 6;
constexpr int kMusicVersion = 5;
constexpr int kVoicesVersion = 1;
// Neither quality is part of a recipe hash, so a new value reaches existing files only after the
// matching version above is bumped.
constexpr double kEffectQuality = 0.5;  // Vorbis VBR quality
constexpr double kMusicQuality = 0.4;

namespace fs = std::filesystem;

struct Job {
  std::string relative;   // output path under the share folder
  std::uint64_t hash = 0; // recipe hash
  double cost = 1.0;      // rough seconds of work, for ordering
  std::function<bool(const fs::path& out, const fs::path& scratch, std::string& error)> run;
  bool ok = false;        // written by the worker that ran it
  std::string error;
};

// Counts the CPUs this process may run on, so a run pinned to 2 of 16 cores gets 2 workers. The
// fallback may report 0 when the number is unknown, hence the floor of 1.
unsigned workerCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// The syllables a vocal track is sung with, spoken by one voice and tuned by their own pitch.
std::vector<Syllable> singSyllables(MusicStyle style, const fs::path& scratch, std::string& error) {
  std::vector<Syllable> out;
  const SpeakerVoice singer{style == MusicStyle::Christmas ? "en+f2" : "en+m3", 60, 140};
  int index = 0;
  for (const std::string& text : vocalSyllableTexts()) {
    const fs::path wav = scratch / (stylePrefix(style) + "syllable" + std::to_string(index++) + ".wav");
    std::vector<float> samples;
    int rate = 0;
    // A failed syllable ends the whole track with error set, while an unvoiced one further down is
    // merely left out.
    if (!speakToWav(singer, text, wav, error) || !readMono(wav, samples, rate, error)) return {};
    fs::remove(wav);
    samples = trimSilence(samples, 0.01f);
    const double hz = detectPitch(samples, rate);
    if (hz <= 0.0 || samples.empty()) continue;  // unvoiced: not usable as a sung note
    // To the synth's rate by linear interpolation.
    Signal s;
    // The ratio is source samples per output sample: a 22050 Hz clip for a 44100 Hz synth would
    // give 0.5. Pitch in Hz is unchanged by this, so the hz measured before still holds.
    s.samples() = resample(samples, static_cast<double>(rate) / kSampleRate);
    out.push_back({std::move(s), hz});
  }
  if (out.empty()) error = "no voiced syllables for the vocal track";
  return out;
}

std::vector<Job> effectJobs() {
  std::vector<Job> jobs;
  for (const EffectRecipe& recipe : effectRecipes()) {
    Job job;
    job.relative = "sounds/" + recipe.name + ".ogg";
    job.hash = BuildStamp::hashOf("effect|" + recipe.name + "|" + std::to_string(recipe.version) +
                                  "|" + std::to_string(kEffectsVersion));
    job.cost = 0.05;
    // Capturing by reference works because effectRecipes() returns a static vector that outlives
    // the jobs.
    job.run = [&recipe](const fs::path& out, const fs::path&, std::string& error) {
      Signal s = recipe.make();
      master(s, recipe.level, recipe.loops);
      return writeOggVorbis(out, s.samples(), kSampleRate, kEffectQuality, error);
    };
    jobs.push_back(std::move(job));
  }
  return jobs;
}

std::vector<Job> musicJobs(const std::string& espeak) {
  std::vector<Job> jobs;
  for (const MusicTrack& track : musicTracks()) {
    Job job;
    job.relative = "sounds/" + track.name + ".ogg";
    const bool vocal = track.kind == TrackKind::Vocals;
    // Only vocal tracks hash the espeak-ng version, so upgrading it leaves the instrumental tracks
    // alone.
    job.hash = BuildStamp::hashOf("music|" + track.name + "|" + std::to_string(kMusicVersion) +
                                  (vocal ? "|" + espeak : ""));
    // A 100 second track costs 4.0 with vocals and 3.0 without, against 0.05 for an effect, so
    // music is started first.
    job.cost = trackSeconds(track) * (vocal ? 0.04 : 0.03);
    job.run = [track, vocal](const fs::path& out, const fs::path& scratch, std::string& error) {
      std::vector<Syllable> syllables;
      if (vocal) {
        syllables = singSyllables(track.style, scratch, error);
        if (syllables.empty()) return false;
      }
      const Signal s = composeTrack(track, syllables);
      return writeOggVorbis(out, s.samples(), kSampleRate, kMusicQuality, error);
    };
    jobs.push_back(std::move(job));
  }
  return jobs;
}

std::vector<Job> voiceJobs(const std::string& espeak, const std::vector<VoiceTheme>& themes) {
  std::vector<Job> jobs;
  for (const VoiceClip& clip : voiceClips(themes)) {
    Job job;
    job.relative = clip.relativePath().string();
    // The output path is not hashed. Two clips with equal settings share a hash, which is harmless
    // because the stamp looks entries up by path.
    job.hash = BuildStamp::hashOf("voice|" + clip.text + "|" + clip.speaker.voice + "|" +
                                  std::to_string(clip.speaker.pitch) + "|" +
                                  std::to_string(clip.speaker.speed) + "|" +
                                  std::to_string(clip.pitchShift) + "|" + espeak + "|" +
                                  std::to_string(kVoicesVersion));
    job.cost = 0.02;
    job.run = [clip](const fs::path& out, const fs::path& scratch, std::string& error) {
      return renderVoiceClip(clip, out, scratch, error);
    };
    jobs.push_back(std::move(job));
  }
  return jobs;
}

// Runs the jobs on `workers` threads, most expensive first. Each worker writes only its own
// job's result fields, so no lock is needed; the results are read after every thread joined.
void runJobs(std::vector<Job*>& jobs, const fs::path& shareDir, const fs::path& scratch,
             unsigned workers) {
  // A long track started last would keep one thread busy while the others sat idle.
  std::sort(jobs.begin(), jobs.end(), [](const Job* a, const Job* b) { return a->cost > b->cost; });
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // The atomic increment gives each index to exactly one worker. Every worker takes one index
    // past the end before it stops, so next finishes above jobs.size().
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      Job& job = *jobs[i];
      job.ok = job.run(shareDir / job.relative, scratch, job.error);
    }
  };
  std::vector<std::thread> threads;
  // The calling thread works too, so one thread fewer is started: 8 workers with 3 jobs start 2.
  // With no jobs none are started and work() returns at once.
  for (unsigned t = 1; t < std::min<std::size_t>(workers, jobs.size()); ++t) threads.emplace_back(work);
  work();
  for (auto& t : threads) t.join();
}

}  // namespace

// Unreadable themes stop the run early. A failed job or a missing espeak-ng only turns the result
// false, and the remaining sounds are still made.
bool generateSounds(const std::filesystem::path& shareDir, const std::filesystem::path& dataDir) {
  std::string why;
  const auto themes = readVoiceThemes(dataDir, why);
  if (!themes) {
    std::cerr << "assetgen sounds: " << why << '\n';
    return false;
  }
  std::error_code ec;
  const fs::path scratch = shareDir / ".audio-scratch";
  fs::create_directories(shareDir / "sounds", ec);
  fs::create_directories(scratch, ec);
  for (const VoiceTheme& theme : *themes) fs::create_directories(shareDir / "voices" / theme.name, ec);
  if (ec) {
    std::cerr << "assetgen sounds: cannot create folders under " << shareDir << ": " << ec.message() << '\n';
    return false;
  }

  // Without espeak-ng the voices and the sung tracks cannot be made; everything else still is.
  const std::string espeak = espeakVersion(scratch);
  bool allOk = true;
  if (espeak.empty()) {
    std::cerr << "assetgen sounds: espeak-ng does not run; voices and vocal tracks are not made\n";
    allOk = false;
  }

  std::vector<Job> jobs = effectJobs();
  for (auto& j : musicJobs(espeak)) {
    // The choice goes by file name, not by track.kind, so a vocal track needs musicVocals in its
    // name to be skipped here. Skipped tracks keep their stamp entries.
    if (!espeak.empty() || j.relative.find("musicVocals") == std::string::npos) jobs.push_back(std::move(j));
  }
  if (!espeak.empty()) {
    for (auto& j : voiceJobs(espeak, *themes)) jobs.push_back(std::move(j));
  }

  BuildStamp stamp(shareDir / ".audio.hash");  // dot-name: not installed
  // Holds pointers into jobs, which must not grow or be reordered from here on.
  std::vector<Job*> pending;
  for (Job& job : jobs) {
    if (stamp.isFresh(job.relative, job.hash)) {
      job.ok = true;
    } else {
      // Forgetting first makes a failed job run again next time. Otherwise a missing output whose
      // old hash still matched could fail halfway, leave a partial file and then pass as fresh.
      stamp.forget(job.relative);
      pending.push_back(&job);
    }
  }
  const unsigned workers = workerCount();
  runJobs(pending, shareDir, scratch, workers);

  for (const Job* job : pending) {
    if (job->ok) {
      stamp.record(job->relative, job->hash);
    } else {
      allOk = false;
      std::cerr << "assetgen sounds: " << job->relative << ": " << job->error << '\n';
    }
  }
  if (!stamp.save()) std::cerr << "assetgen sounds: cannot write the stamp file (all will be remade)\n";
  fs::remove_all(scratch, ec);
  std::cout << "assetgen sounds: " << pending.size() << " made, " << jobs.size() - pending.size()
            << " unchanged, " << workers << " threads\n";
  return allOk;
}

}  // namespace assetgen::audio
