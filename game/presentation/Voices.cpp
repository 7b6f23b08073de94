/*
 * Loads voice clips theme by theme and plays random ones by kind. The theme table is read on first
 * use and tells both loading paths which clips to expect. Before init, a frame listener may load
 * clips in small portions into loaded_; init stops it, moves those clips into sounds_ and loads
 * the rest itself. playSound then picks from sounds_, steered by lastClip_ and lastPlayMs_, which
 * are keyed by kind alone and so are shared by the themes.
 */
#include "game/presentation/Voices.h"

#include <cstdio>

#include "engine/audio/Audio.h"
#include "engine/runner/FrameTimes.h"
#include "engine/display/Display.h"
#include "engine/runner/Engine.h"
#include "engine/storage/JsonReader.h"
#include "game/app/App.h"
#include "game/presentation/PositionalAudio.h"
#include "game/presentation/Sounds.h"

namespace quorvel {

// An unknown kind counts as 0.
int VoiceTheme::count(const std::string& kind) const {
  if (kind == "dead") return dead;
  if (kind == "jump") return jump;
  if (kind == "negative") return negative;
  if (kind == "positive") return positive;
  return 0;
}

// This order is also the order in which loadInSounds draws its random numbers, so changing it
// changes what a given random sequence yields.
const std::array<const char*, 4>& Voices::kinds() {
  static const std::array<const char*, 4> k = {"dead", "jump", "negative", "positive"};
  return k;
}

// All or nothing: the first bad row rejects the whole table, and why names that row.
std::optional<std::vector<VoiceTheme>> Voices::readThemes(const std::string& file, std::string& why) {
  auto doc = qv::JsonReader::readFile(file, why);
  if (!doc) return std::nullopt;
  if (!doc->is_object() || !doc->contains("themes") || !(*doc)["themes"].is_array()) {
    why = "no list of themes";
    return std::nullopt;
  }
  std::vector<VoiceTheme> themes;
  for (const auto& row : (*doc)["themes"]) {
    VoiceTheme t;
    // Counted from 1 and built before the name is checked, so a row without a name can still be
    // reported.
    const std::string at = "theme " + std::to_string(themes.size() + 1);
    if (!row.is_object() || !row.contains("name") || !row["name"].is_string() ||
        row["name"].get<std::string>().empty()) {
      why = at + ": no name";
      return std::nullopt;
    }
    t.name = row["name"].get<std::string>();
    for (const char* kind : kinds()) {
      const auto it = row.find(kind);
      // The type test comes before get, so 3.5 or a quoted number is refused rather than
      // converted. A missing kind is refused too: a theme without such clips has to say 0.
      if (it == row.end() || !it->is_number_integer() || it->get<int>() < 0 || it->get<int>() > 99) {
        why = at + " (" + t.name + "): " + kind + " is not a count from 0 to 99";
        return std::nullopt;
      }
      const int n = it->get<int>();
      if (std::string(kind) == "dead") t.dead = n;
      else if (std::string(kind) == "jump") t.jump = n;
      else if (std::string(kind) == "negative") t.negative = n;
      else t.positive = n;
    }
    themes.push_back(std::move(t));
  }
  return themes;
}

const std::vector<VoiceTheme>& Voices::themes() {
  if (!themes_) {
    std::string why;
    themes_ = readThemes(app_.config.shareDir + "/data/voiceThemes.json", why);
    if (!themes_) {
      app_.print("data/voiceThemes.json: " + why);
      // An empty table is stored after a failed read, so the file is not read and logged again at
      // each call.
      themes_.emplace();
    }
  }
  return *themes_;
}

// The pointer leads into themes_, which is filled once and not changed afterwards, so it holds as
// long as this object.
const VoiceTheme* Voices::findTheme(const std::string& name) {
  for (const VoiceTheme& t : themes())
    if (t.name == name) return &t;
  return nullptr;
}

Voices::~Voices() {
  // The listener captures this, so it must not outlive the object.
  if (loadListener_) app_.engine.frameListeners().remove(loadListener_);
}

void Voices::init() {
  if (isInit_) return;
  // The listener goes first, so from here on loadInSounds is the only one to load clips; loaded_
  // is left intact for it to take from.
  stopLoadingBehind();
  for (const VoiceTheme& t : themes()) loadInSounds(t.name);
  loaded_.clear();  // a theme not in the table leaves nothing behind
  isInit_ = true;
}

// Pads to two digits: 7 gives "dead07" and 12 gives "dead12". The files on disk and the keys of
// loaded_ both use this form.
std::string Voices::clipName(const char* kind, int number) {
  char nn[16];
  std::snprintf(nn, sizeof nn, "%02d", number);
  return std::string(kind) + nn;
}

void Voices::loadBehind() {
  if (isInit_ || loadListener_ || app_.engine.options().headless) return;
  loadListener_ = app_.engine.frameListeners().add([this](double) {
    const qv::Display& display = app_.engine.display();
    // The splash's frame first, then the sound set: the voices are wanted last.
    if ((display.presented() || !display.ok()) && !app_.sounds.loadingBehind()) loadSome(kLoadBudgetMs);
  });
}

void Voices::listClipsToLoad() {
  // Set even when no file is found; loadSome then sees an empty list and finishes in the same
  // frame.
  listed_ = true;
  for (const VoiceTheme& t : themes()) {
    const std::string folder = app_.config.shareDir + "/voices/" + t.name;
    for (const char* kind : kinds())
      for (int i = 1; i <= t.count(kind); ++i) {
        const std::string base = clipName(kind, i);
        // A clip with no file is left to init, which logs it.
        if (std::string path = findSoundFile(folder, base, ".mp3"); !path.empty())
          toLoad_.emplace_back(t.name + "/" + base, std::move(path));
      }
  }
  nextToLoad_ = 0;
}

void Voices::loadSome(double budgetMs) {
  qv::Audio& audio = app_.engine.audio();
  const double until = qv::FrameTimes::wallMs() + budgetMs;
  if (!listed_) {
    listClipsToLoad();  // a frame of its own: it looks for every file
  } else {
    // The clock is read after each clip, so a frame loads at least one however small the budget,
    // and a slow clip can overrun it.
    do {
      if (nextToLoad_ >= toLoad_.size()) break;
      const auto& [key, path] = toLoad_[nextToLoad_++];
      loaded_[key] = audio.loadSoundOnDemand(path);
    } while (qv::FrameTimes::wallMs() < until);
  }
  if (nextToLoad_ < toLoad_.size()) return;
  app_.print("Voices: " + std::to_string(loaded_.size()) + " clips loaded behind the frames");
  stopLoadingBehind();
}

// Keeps loaded_, since init still has to collect the clips from it. Calling it with no listener
// running only clears the list.
void Voices::stopLoadingBehind() {
  if (loadListener_) app_.engine.frameListeners().remove(loadListener_);
  loadListener_ = 0;
  toLoad_.clear();
  toLoad_.shrink_to_fit();
  nextToLoad_ = 0;
}

void Voices::loadInSounds(const std::string& themeName) {
  const std::string name = themeName.empty() ? currentTheme_ : themeName;
  const VoiceTheme* theme = findTheme(name);
  if (!theme || sounds_.count(name)) return;
  const std::string folder = app_.config.shareDir + "/voices/" + name;
  qv::Audio& audio = app_.engine.audio();
  // The entry is made before any clip is loaded, so a theme whose files are all missing still
  // counts as loaded and is not tried again.
  auto& byKind = sounds_[name];
  for (const char* kind : kinds()) {
    const int count = theme->count(kind);
    Clips& clips = byKind[kind];
    for (int i = 1; i <= count; ++i) {
      const std::string base = clipName(kind, i);
      std::shared_ptr<qv::Sound> clip;
      if (auto d = loaded_.find(name + "/" + base); d != loaded_.end()) {
        clip = std::move(d->second);  // loaded behind the frames (null: it could not be)
        loaded_.erase(d);
      } else if (const std::string path = findSoundFile(folder, base, ".mp3"); !path.empty()) {
        clip = audio.loadSoundOnDemand(path);
      }
      // A missing clip leaves no gap: if number 2 of 3 has no file, clip 3 becomes number 2 for
      // playSound.
      if (clip) clips.push_back(std::move(clip));
      else app_.print("NO SOUND FOR voices/" + name + "/" + base);
    }
    const int loaded = static_cast<int>(clips.size());
    // Seeds the number that the next play of this kind avoids. Each theme loaded later overwrites
    // it, and a kind with fewer than two clips uses up no random number.
    lastClip_[kind] = loaded > 1 ? app_.engine.random().between(1, loaded) : 1;
  }
}

// An empty list is reported as null too, so a caller that gets a pointer can count on at least one
// clip.
const Voices::Clips* Voices::clipsOf(const std::string& kind, const std::string& themeName) const {
  const std::string& name = themeName.empty() ? currentTheme_ : themeName;
  auto t = sounds_.find(name);
  if (t == sounds_.end()) return nullptr;
  auto k = t->second.find(kind);
  if (k == t->second.end() || k->second.empty()) return nullptr;
  return &k->second;
}

int Voices::playSound(const std::string& kind, const std::string& theme) {
  const double now = app_.engine.clock().nowMs();
  auto last = lastPlayMs_.find(kind);
  // The limit itself is still refused: after a play at 1000 ms, a call at 1050 returns 0 and one
  // at 1051 goes on. A refused call leaves the stored time alone, so repeated calls do not extend
  // the wait.
  if (last != lastPlayMs_.end() && now - last->second <= kRepeatGuardMs) return 0;
  lastPlayMs_[kind] = now;

  const Clips* clips = clipsOf(kind, theme);
  if (!clips) return 0;
  const int count = static_cast<int>(clips->size());
  qv::Random& random = app_.engine.random();
  int n = random.between(1, count);
  // With a single clip the redraw would never end. With three clips and 2 played last, it draws
  // until 1 or 3 comes. A previous number from a larger theme may exceed count, and then the first
  // draw stands.
  if (count > 1) {
    const int previous = lastClip(kind);
    while (n == previous) n = random.between(1, count);
  }
  lastClip_[kind] = n;

  // Tested after the draw, so the same random numbers are used up whether sound effects are on or
  // off.
  if (!app_.env.gameSettings.sfx) return 0;
  return app_.positionalAudio.play((*clips)[static_cast<std::size_t>(n - 1)]);
}

bool Voices::existsInTheme(const std::string& kind, const std::string& theme) const {
  return clipsOf(kind, theme) != nullptr;
}

// An unloaded theme can come back through loadInSounds, but not through init, which returns at
// once after its first run.
void Voices::unloadSounds(const std::string& keep, bool all) {
  for (auto it = sounds_.begin(); it != sounds_.end();) {
    if (all || it->first != keep) it = sounds_.erase(it);
    else ++it;
  }
  // Clips still playing are held by their channels until they end.
}

int Voices::lastClip(const std::string& kind) const {
  auto it = lastClip_.find(kind);
  return it == lastClip_.end() ? 0 : it->second;
}

std::size_t Voices::clipCount(const std::string& kind, const std::string& theme) const {
  const Clips* clips = clipsOf(kind, theme);
  return clips ? clips->size() : 0;
}

}  // namespace quorvel
