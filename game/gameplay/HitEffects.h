#pragma once
// The screen shakes and the short-lived effects that give hits their weight: particle bursts,
// impact flashes, juice splats, speed lines, eye pops and the impact cross. Positions are in
// the playfield's coordinates (content units, the screen's when the camera rests); angles in
// degrees, 0 right, 90 down. Every one-off effect removes itself when its animation ends;
// splats stay until the splat layers are cleared or destroyed.
//
// Owned by the creation's Layers (layers.effects()). The game scene calls:
//   every placement of the character   setJuiceColor(record.blood1); newLife();
//   a launch      shake(); speedLines(); particleBurst(); impactFlash(p, true); juiceSplat(...)
//   a tap far above the screen          impactFlash(p, false)
//   a harmful contact                   impactCross(at)  (shown once a life)
//   the death     frameShake() every frame of the tremor; juiceSplat(); eyePop(p, -1 / 1)
// Hazards and the character body call shake() and frameShake(). The flies call flySplat().
// Before the layers are built and after they are destroyed every call does nothing.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/Geometry.h"

namespace quorvel {

struct App;
struct Layers;

class HitEffects {
 public:
  // shake(): four steps this far apart, the first one step after the call.
  static constexpr double kShakeStepMs = 30;
  static constexpr int kShakeSteps = 4;
  static constexpr int kShakeMinLength = 1, kShakeMaxLength = 6;          // content units
  static constexpr int kFrameShakeMinLength = 2, kFrameShakeMaxLength = 8;
  static constexpr double kImpactFlashMs = 100;       // one pass of the three frames
  static constexpr double kImpactFlashPlayedMs = 200; // removed after this when played
  static constexpr double kImpactCrossMs = 800;
  static constexpr double kSplatMs = 900;
  static constexpr double kSplatAlpha = 0.2;
  static constexpr int kSplatFrames = 19;

  // Inert until attached.
  void attach(App& app, Layers& layers);
  void detach();
  bool attached() const { return app_ != nullptr; }
  // Expires when these effects are destroyed: delayed work that was handed a HitEffects* (a
  // firework's shake) checks it first, since an overlay can outlive the creation's effects.
  std::weak_ptr<const void> liveness() const { return liveness_; }

  // The current character's first juice colour: particles and juice splats take it (the
  // blood colour instead while the allBlood switch is on). White until set.
  void setJuiceColor(const qv::Color& blood1) { juice_ = blood1; }
  const qv::Color& juiceColor() const { return juice_; }
  // A new life of the character: the impact cross may show again.
  void newLife() { crossShown_ = false; }

  // A short jolt of shakeGroup: steps 1 and 3 move it 1..6 units at a random angle, steps 2
  // and 4 put it back at (0, 0). Overlapping jolts interleave; each ends at (0, 0).
  void shake();
  // One frame of a continuous tremor: flips a toggle; on, shakeGroup moves 2..8 units at a
  // random angle; off, it goes back to (0, 0).
  void frameShake();
  bool frameShakeOn() const { return frameShakeOn_; }
  // The end of a tremor: whatever frame it stopped on, shakeGroup is back at (0, 0).
  void endTremor();
  // A lone frame of the tremor that puts the playfield back at rest one frame later.
  void frameJolt();

  // 5..10 particles thrown up and falling away, in the foreground.
  void particleBurst(qv::Vec2 at);
  // The three-frame flash at a random rotation, in the background. Played, it runs and goes
  // after 200 ms; not played, its first frame stands for 100 ms.
  void impactFlash(qv::Vec2 at, bool play);
  // A juice splat of one of the three variants, tinted with the juice colour at 0.2, three
  // times `scale`, mirrored half the time. At `at` or at a random point of the screen, moved
  // 1..20 units at a random angle; into splodges3 when `upper`, else splodges.
  void juiceSplat(std::optional<qv::Vec2> at = std::nullopt, double scale = 1.0, bool upper = false);
  // A squashed fly: a black splat at 0.2, in splodges3, near `at`.
  void flySplat(qv::Vec2 at);
  // Four lines streaking away from `at`, the first exactly along `directionDeg`, the others
  // within 45 degrees of it, in the background in the scheme's text colour.
  void speedLines(qv::Vec2 at, double directionDeg);
  // An eye popping out to one side (-1 left, 1 right), on top of moveGroup, then falling away.
  void eyePop(qv::Vec2 at, int side);
  // The impact cross in the foreground for 800 ms. Shown once a life (see newLife): answers
  // whether it was shown.
  bool impactCross(qv::Vec2 at);

  // The frame names of splat variant 1..3, in play order.
  static std::vector<std::string> splatFrames(int variant);
  // The impact cross's 50 frames.
  static std::vector<std::string> impactCrossFrames();

 private:
  void splat(std::optional<qv::Vec2> at, double scale, bool upper, const qv::Color& color,
             bool juiceStyle);  // juiceStyle: three times the scale, mirrored half the time

  App* app_ = nullptr;
  std::shared_ptr<const int> liveness_ = std::make_shared<const int>(0);
  Layers* layers_ = nullptr;
  qv::Color juice_{1.f, 1.f, 1.f, 1.f};
  bool frameShakeOn_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // delayed work finds it gone
  bool crossShown_ = false;
};

}  // namespace quorvel
