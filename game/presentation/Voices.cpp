#include "game/presentation/Voices.h"

#include <cstdio>

#include "engine/audio/Audio.h"
#include "game/app/App.h"
#include "game/presentation/PositionalAudio.h"
#include "game/presentation/Sounds.h"

namespace quorvel {

int VoiceTheme::count(const std::string& kind) const {
  if (kind == "dead") return dead;
  if (kind == "jump") return jump;
  if (kind == "negative") return negative;
  if (kind == "positive") return positive;
  return 0;
}

const std::array<const char*, 4>& Voices::kinds() {
  static const std::array<const char*, 4> k = {"dead", "jump", "negative", "positive"};
  return k;
}

const std::vector<VoiceTheme>& Voices::themes() {
  static const std::vector<VoiceTheme> t = {
      {"01", 6, 5, 10, 4}, {"02", 3, 3, 4, 4},  {"03", 3, 6, 4, 4},  {"04", 6, 6, 8, 4},
      {"05", 3, 6, 6, 5},  {"06", 8, 3, 11, 4}, {"07", 6, 4, 8, 4},  {"08", 6, 3, 6, 4},
      {"09", 6, 3, 8, 4},  {"10", 4, 3, 7, 4},  {"11", 4, 3, 6, 4},  {"12", 3, 3, 6, 3},
      {"13", 3, 3, 8, 3},  {"14", 3, 3, 9, 3},  {"15", 3, 3, 7, 3},  {"16", 4, 3, 7, 4},
      {"17", 4, 3, 8, 5},  {"18", 4, 3, 5, 5},  {"micro", 6, 5, 10, 4},
  };
  return t;
}

const VoiceTheme* Voices::findTheme(const std::string& name) {
  for (const VoiceTheme& t : themes())
    if (t.name == name) return &t;
  return nullptr;
}

void Voices::init() {
  if (isInit_) return;
  for (const VoiceTheme& t : themes()) loadInSounds(t.name);
  isInit_ = true;
}

void Voices::loadInSounds(const std::string& themeName) {
  const std::string name = themeName.empty() ? currentTheme_ : themeName;
  const VoiceTheme* theme = findTheme(name);
  if (!theme || sounds_.count(name)) return;
  const std::string folder = app_.config.shareDir + "/voices/" + name;
  qv::Audio& audio = app_.engine.audio();
  auto& byKind = sounds_[name];
  for (const char* kind : kinds()) {
    const int count = theme->count(kind);
    Clips& clips = byKind[kind];
    for (int i = 1; i <= count; ++i) {
      char nn[16];
      std::snprintf(nn, sizeof nn, "%02d", i);
      const std::string base = std::string(kind) + nn;
      const std::string path = findSoundFile(folder, base, ".mp3");
      auto clip = path.empty() ? nullptr : audio.loadSound(path);
      if (clip) clips.push_back(std::move(clip));
      else app_.print("NO SOUND FOR voices/" + name + "/" + base);
    }
    const int loaded = static_cast<int>(clips.size());
    lastClip_[kind] = loaded > 1 ? app_.engine.random().between(1, loaded) : 1;
  }
}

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
  if (last != lastPlayMs_.end() && now - last->second <= kRepeatGuardMs) return 0;
  lastPlayMs_[kind] = now;

  const Clips* clips = clipsOf(kind, theme);
  if (!clips) return 0;
  const int count = static_cast<int>(clips->size());
  qv::Random& random = app_.engine.random();
  int n = random.between(1, count);
  if (count > 1) {
    const int previous = lastClip(kind);
    while (n == previous) n = random.between(1, count);
  }
  lastClip_[kind] = n;

  if (!app_.env.gameSettings.sfx) return 0;
  return app_.positionalAudio.play((*clips)[static_cast<std::size_t>(n - 1)]);
}

bool Voices::existsInTheme(const std::string& kind, const std::string& theme) const {
  return clipsOf(kind, theme) != nullptr;
}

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
