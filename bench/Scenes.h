#pragma once
// The game's scenes as the benchmarks measure them, each reached through the game's own code
// in a fresh game (GameSession.h): the home menu, the play field, the idle hover, the busiest
// pattern, a busy run, the character select's busiest page, the death's juice splash and the
// game-over curtain. The scene table and the single benchmarks share these set-ups, so a figure
// in one is the figure in the other.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/GameSession.h"
#include "engine/input/Input.h"
#include "engine/physics/Body.h"
#include "game/app/App.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/Objects.h"
#include "game/gameplay/HitEffects.h"
#include "game/gameplay/Layers.h"
#include "game/gameplay/Score.h"
#include "game/hazards/Flies.h"
#include "game/hazards/Pickups.h"
#include "game/hazards/Sequences.h"
#include "game/screens/CharacterSelect.h"
#include "game/state/PlayerData.h"

namespace quorvel::bench {

inline constexpr double kHoldMs = 600000;  // a pattern's hazards stay for ten minutes

// The game on its home menu: the splash has passed, a starter was picked.
inline std::unique_ptr<GameSession> homeMenu(const SessionOptions& o) {
  auto s = std::make_unique<GameSession>(o);
  if (!s->ok()) return nullptr;
  if (!s->until([&] { return s->gameplay() && s->gameplay()->state() == RunState::Menu; }, 10000))
    return nullptr;
  return s;
}

// A run under way on a pattern of stars (no hazard ends it), 3.6 s after Play: the play field.
inline std::unique_ptr<GameSession> playField(const SessionOptions& o) {
  auto s = homeMenu(o);
  if (!s) return nullptr;
  s->app().sequences.setTestRecord(2);
  s->gameplay()->startRun();
  s->advance(3600);
  return s->gameplay() ? std::move(s) : nullptr;
}

// The character hovering at the start of a run, nothing launched yet (optionally on the pattern
// of stars, so that the first launch meets no hazard).
inline std::unique_ptr<GameSession> hovering(const SessionOptions& o, bool starPattern = false) {
  auto s = homeMenu(o);
  if (!s) return nullptr;
  if (starPattern) s->app().sequences.setTestRecord(2);
  s->gameplay()->startRun();
  if (!s->until([&] { return s->gameplay()->character() != nullptr; }, 5000)) return nullptr;
  s->frames(180);  // the intro float has arrived
  return s;
}

inline nlohmann::json patternStep(double time, nlohmann::json extra = nlohmann::json::object()) {
  extra["time"] = time;
  return extra;
}

// Three lasers firing across the upper screen, four blades on arms about the edges, and five
// launchers down the right edge firing one after another, two seconds apart.
inline nlohmann::json busiestPattern() {
  using nlohmann::json;
  json blades = json::array();
  for (double y : {90.0, 150.0, 210.0})
    blades.push_back({{"isLaser", true},
                      {"start", {{"x", -40}, {"y", y}, {"rotation", 0}}},
                      {"positions", {patternStep(100, {{"turnOn", true}}), patternStep(kHoldMs)}}});
  const double places[4][3] = {{30, 280, 0}, {290, 280, 1}, {40, 30, 0}, {280, 30, 1}};
  for (const auto& p : places)
    blades.push_back({{"start", {{"x", p[0]}, {"y", p[1]}, {"dir", p[2] ? -1 : 1}, {"scale", 0.6},
                                 {"arm", 1}, {"armAngle", p[2] ? 0 : 180}}},
                      {"positions", {patternStep(100, {{"turnOn", true}}), patternStep(kHoldMs)}}});
  for (int i = 0; i < 5; ++i)
    blades.push_back({{"start", {{"x", "W + 10"}, {"y", 250 + 30 * i}, {"dir", -1}, {"scale", 1},
                                 {"arm", 3}, {"armAngle", 0}}},
                      {"positions", {patternStep(500 + 2000 * i), patternStep(1, {{"fire", 180}}),
                                     patternStep(kHoldMs)}}});
  return json::array({{{"name", "busiest"}, {"difficulty", 7}, {"blades", blades}}});
}

// The hovering character under the busiest pattern, with its flies; the lasers have charged
// and fire. burst(frame) throws the particle burst of a launch every quarter second.
inline std::unique_ptr<GameSession> busiestPatternScene(const SessionOptions& o) {
  auto s = hovering(o);
  if (!s) return nullptr;
  auto& sequences = s->app().sequences;
  sequences.loadRecords(busiestPattern());
  sequences.playRecord(sequences.records().at(0), false);
  if (auto* flies = s->gameplay()->flies()) flies->makeFlies(5);
  s->frames(120);
  return s;
}
inline void busiestPatternFrame(GameSession& s, int frame) {
  Gameplay* scene = s.gameplay();
  if (scene && frame % 15 == 0 && scene->character())
    scene->layers().effects().particleBurst(scene->character()->position());
}

// Drives a busy run one frame at a time: the player's taps under the falling character, ten
// stars down both edges, five juice splats a second and a particle burst every half second.
class BusyRun {
 public:
  static constexpr int kStars = 10;
  static constexpr int kSplatEvery = 12;    // frames: five a second
  static constexpr int kBurstEvery = 30;    // frames: the hover's stand-in for two launches a second
  static constexpr int kTapGapFrames = 12;  // the player taps at most five times a second
  static constexpr int kTapHoldFrames = 3;
  static constexpr int kWarmFrames = 300;   // five seconds: stars, a meter and a few dozen splats

  BusyRun(GameSession& s, bool launches, bool stars, bool splats, bool bursts)
      : s_(s), launches_(launches), stars_(stars), splats_(splats), bursts_(bursts) {}

  void beforeFrame() {
    Gameplay* g = s_.gameplay();
    if (!g) return;
    CharacterBody* c = g->character();
    qv::Input& input = s_.engine().input();
    const Env& env = s_.app().env;
    if (fingerDown_ && frame_ - tapFrame_ >= kTapHoldFrames) {
      input.postTouch(qv::TouchPhase::Ended, 0, tapAt_.x, tapAt_.y);
      fingerDown_ = false;
    }
    // The player: a tap just under the character once it falls past the middle.
    if (launches_ && c && !fingerDown_ && frame_ - tapFrame_ >= kTapGapFrames) {
      const qv::Body* body = c->physicsBody();
      const bool falling = !c->isActive || (body && body->linearVelocity().y > 0);
      if (falling && c->y() > env.C.y - 40) {
        tapAt_ = {c->x(), c->y() + 30};
        input.postTouch(qv::TouchPhase::Began, 0, tapAt_.x, tapAt_.y);
        fingerDown_ = true;
        tapFrame_ = frame_;
        ++taps_;
      }
    }
    // Ten stars down both edges; the collected and the expired ones come back.
    if (stars_ && g->pickups())
      for (int i = s_.app().gameVars.pickupsOnScreen; i < kStars; ++i) {
        const int slot = (nextStar_++) % kStars;
        g->pickups()->create({.score = 1 + slot % 3, .x = slot % 2 ? 30.0 : env.W - 30.0,
                              .y = 70.0 + (slot / 2) * 70.0, .life = 4000});
      }
    HitEffects& fx = g->layers().effects();
    if (splats_ && frame_ % kSplatEvery == 0) fx.juiceSplat(std::nullopt, 1.0, frame_ % (2 * kSplatEvery) == 0);
    if (bursts_ && frame_ % kBurstEvery == 0) fx.particleBurst(c ? c->position() : env.C);
    ++frame_;
  }

  bool alive() {
    Gameplay* g = s_.gameplay();
    return g && g->character() && g->state() != RunState::Dying;
  }
  int taps() const { return taps_; }

 private:
  GameSession& s_;
  bool launches_, stars_, splats_, bursts_;
  long frame_ = 0, tapFrame_ = -1000;
  bool fingerDown_ = false;
  qv::Vec2 tapAt_;
  int taps_ = 0, nextStar_ = 0;
};

// The splats standing in the two splat layers.
inline int splatCount(GameSession& s) {
  const Layers& l = s.gameplay()->layers();
  return static_cast<int>((l.splodges ? l.splodges->numChildren() : 0) +
                          (l.splodges3 ? l.splodges3->numChildren() : 0));
}

// The character select on its busiest page: every character of the first pack unlocked (each
// icon wears its face), the ambient sparkles running, the list scrolled into the middle.
inline void unlockFirstPack(GameSession& s) {
  App& app = s.app();
  auto& store = app.playerData.settings();
  for (const auto& n : app.objects.getObjectList())
    if (app.objects.getPage(app.objects.getObjectNum(n)) == 1) store.set("c_" + n, 1);
}
// Opens the select on the game's home menu and scrolls to the busiest page (the first pack
// unlocked first, the selected character in the middle of it); false when it did not open.
inline bool openSelectBusiestPage(GameSession& s) {
  s.gameplay()->openCharacterSelect();
  if (!s.until([&] { return !s.gameplay()->characterSelect() || s.gameplay()->characterSelect()->loaded(); },
               10000))
    return false;
  CharacterSelect* select = s.gameplay()->characterSelect();
  if (!select) return false;
  select->setScrollTarget(-1200);  // the middle rows of the first pack
  s.advance(1000);
  return true;
}
inline std::unique_ptr<GameSession> homeMenuFirstPackUnlocked(const SessionOptions& o) {
  auto s = homeMenu(o);
  if (!s) return nullptr;
  s->setting("selectedCharacter", "30");
  unlockFirstPack(*s);
  return s;
}
inline std::unique_ptr<GameSession> selectBusiestPage(const SessionOptions& o) {
  auto s = homeMenuFirstPackUnlocked(o);
  return s && openSelectBusiestPage(*s) ? std::move(s) : nullptr;
}

// The run of the play field ends with a score that passes medals in every row; the game-over
// panel opens 1000 ms later and its juice curtain drops for the next 3.5 s.
inline void dieWithMedals(GameSession& s) {
  App& app = s.app();
  app.gameVars.score = 350;
  app.gameVars.lasersSurvived = 10;
  if (CharacterBody* c = s.gameplay() ? s.gameplay()->character() : nullptr) c->killObject();
  s.advance(1000);
}
// The play field's character killed: forty large juice splats land in the first 200 ms and
// grow for 900 ms each, all drawn live until their animations end. One small splat is drawn
// first, as a launch's would be in a run, so that the splats' sheet is on the renderer.
inline std::unique_ptr<GameSession> deathSplash(const SessionOptions& o) {
  auto s = playField(o);
  if (!s) return nullptr;
  s->gameplay()->layers().effects().juiceSplat(qv::Vec2{40, 60}, 0.2, true);
  s->drawnFrame();
  CharacterBody* c = s->gameplay() ? s->gameplay()->character() : nullptr;
  if (!c) return nullptr;
  c->killObject();
  return s;
}
inline std::unique_ptr<GameSession> gameOverCurtain(const SessionOptions& o) {
  auto s = playField(o);
  if (!s) return nullptr;
  dieWithMedals(*s);
  return s;
}

}  // namespace quorvel::bench
