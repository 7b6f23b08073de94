/*
 * Plays the game one frame at a time through touches and keeps the tallies the runner reads. The
 * engine's frame listener calls frame(), which counts world frames, steps the finger, records runs
 * and deaths, gives the screens first claim on the frame and then lets play() act. play() asks
 * look() for a picture of the scene, has AutoplayPlanner choose a move on it and turns that move
 * into touches. look() relies on track() for each hazard's motion and, with human hands, on
 * perceived() to delay it.
 */
#include "game/app/Autoplay.h"

#include <algorithm>
#include <cmath>

#include "engine/display/Group.h"
#include "engine/physics/Body.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneManager.h"
#include "game/app/App.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/Shapes.h"
#include "game/gameplay/Gameplay.h"
#include "game/gameplay/LaunchControl.h"
#include "game/hazards/Anvil.h"
#include "game/hazards/Blade.h"
#include "game/hazards/Bomb.h"
#include "game/hazards/Laser.h"
#include "game/hazards/Pickups.h"
#include "game/hazards/PowerUps.h"
#include "game/hazards/Sequences.h"
#include "game/presentation/Helpers.h"
#include "game/state/GameSettings.h"
#include "game/state/GameVars.h"

namespace quorvel {

namespace {

constexpr double kUnitsPerMetre = 30;     // the physics world's scale
constexpr double kTapGuardMarginMs = 1;   // taps stay clear of launch control's guard
constexpr double kTapDrop = 120;          // the finger lands this far below the character
constexpr double kEdge = 8;               // touches stay this far inside the screen
constexpr int kHoverHold = 5;

// A positive margin widens the area: with a width of 320 and a margin of 140, x may lie between
// -140 and 460, both ends excluded.
bool onScreen(qv::Vec2 p, double margin, const Env& env) {
  return p.x > -margin && p.x < env.W + margin && p.y > -margin && p.y < env.H + margin;
}

}  // namespace

const char* Autoplay::causeName(Cause c) {
  switch (c) {
    case Cause::Knocked: return "knocked";
    case Cause::Burnt: return "burnt";
    case Cause::Shredded: return "shredded";
  }
  return "?";
}

Autoplay::Autoplay(App& app, AutoplayHands::Kind hands)
    : app_(app),
      hands_(hands, app.engine.options().seed),
      finger_(app.engine.input(), kFinger),
      screens_(app, finger_, app.engine.options().seed) {}

// The listener's lambda holds this, so it must be removed before the bot goes; that reaches into
// the App, which has to be alive still.
Autoplay::~Autoplay() { stop(); }

void Autoplay::start() {
  // A second listener would run every frame twice.
  if (listener_) return;
  listener_ = app_.engine.frameListeners().add([this](double now) { frame(now); });
}

void Autoplay::stop() {
  if (!listener_) return;
  app_.engine.frameListeners().remove(listener_);
  listener_ = 0;
  finger_.up(app_.engine.clock().nowMs());
}

std::optional<double> Autoplay::reactionFor(const qv::DisplayObject* hazard) const {
  auto it = tracks_.find(hazard);
  if (it == tracks_.end()) return std::nullopt;
  return it->second.reactionMs;
}

int Autoplay::deathsBy(Cause c) const {
  auto it = causes_.find(c);
  return it == causes_.end() ? 0 : it->second;
}

nlohmann::json Autoplay::state() const {
  nlohmann::json reached = nlohmann::json::array();
  int ended = 0;
  for (const Run& r : runs_) {
    reached.push_back(r.sequenceReached);
    ended += r.ended ? 1 : 0;
  }
  nlohmann::json causes = nlohmann::json::object();
  // Each cause is listed, with 0 for one that has not occurred, so the report keeps the same keys.
  for (Cause c : {Cause::Knocked, Cause::Burnt, Cause::Shredded}) causes[causeName(c)] = deathsBy(c);
  nlohmann::json kinds = nlohmann::json::array();
  for (const auto& k : kindsMet_) kinds.push_back(k);
  nlohmann::json out = {{"runs", runs_.size()}, {"runsEnded", ended}, {"sequencesReached", reached},
                        {"deaths", deaths_}, {"causes", causes}, {"kindsMet", kinds}, {"taps", taps_},
                        {"hands", AutoplayHands::nameOf(hands_.kind())}};
  out.update(screens_.state());
  return out;
}

// --- every frame ---

void Autoplay::frame(double nowMs) {
  qv::SceneManager& scenes = app_.engine.scenes();
  Gameplay* scene = scenes.currentName() == "gameplay" ? dynamic_cast<Gameplay*>(scenes.find("gameplay")) : nullptr;
  const bool worldMoves = !app_.gameVars.physicsPause;
  // Paused frames are not counted, so a hazard that stood still through a pause does not appear to
  // have slowed down.
  if (worldMoves) ++worldFrame_;
  finger_.update(nowMs);
  if (scene) {
    // Runs before noteDeath(), so that a death is booked on the entry of the current run.
    followRun(*scene);
    noteDeath(*scene);
  } else {
    // Between creations: nothing of the last one is watched any more.
    tracks_.clear();
    // Leaving the scene with a live character must not be taken for a death later.
    wasAlive_ = false;
  }
  // A finger held for a launch is lifted once there is no character to keep up: a death with
  // the finger down must not leave it pressing on whatever comes next.
  if (finger_.isDown() && !finger_.gesturing() && !(scene && scene->character())) finger_.up(nowMs);
  const bool held = screens_.frame(scene, nowMs);
  if (scene && !held) play(*scene, nowMs);
}

void Autoplay::followRun(Gameplay& scene) {
  const RunState s = scene.state();
  if (s == RunState::Menu || s == RunState::Reveal || s == RunState::Offer) return;
  // One entry per run number: a scene reload within a run keeps adding to it, while a new number
  // closes the last entry even if its GameOver was not seen.
  if (runs_.empty() || runs_.back().runNumber != scene.runNumber()) {
    if (!runs_.empty()) runs_.back().ended = true;
    runs_.push_back({scene.runNumber(), 0, 0, false});
  }
  Run& run = runs_.back();
  run.sequenceReached = std::max(run.sequenceReached, app_.sequences.currentSequence);
  if (s == RunState::GameOver) run.ended = true;
}

void Autoplay::noteDeath(Gameplay& scene) {
  // The flags are copied on every frame with a character, because a death is noticed only once
  // character() is null and can no longer be asked.
  if (const CharacterBody* c = scene.character()) {
    wasAlive_ = true;
    lastBurned_ = c->burned;
    lastKnocked_ = c->noBounce;
    return;
  }
  // Counts once per life: the first frame without a character passes, later ones stop here until a
  // character has been seen again.
  if (!wasAlive_) return;
  wasAlive_ = false;
  if (!app_.objectInPlayDead) return;  // taken away without a death (a teardown)
  // Burnt wins when both flags are set; shredded is what remains when neither is.
  const Cause cause = lastBurned_ ? Cause::Burnt : lastKnocked_ ? Cause::Knocked : Cause::Shredded;
  ++deaths_;
  ++causes_[cause];
  if (!runs_.empty()) ++runs_.back().deaths;
}

// --- playing ---

Autoplay::Track& Autoplay::track(const std::shared_ptr<qv::DisplayObject>& o, double nowMs) {
  Track& t = tracks_[o.get()];
  // looks_ rises by one per look(), so a hazard in unbroken sight was last tracked at looks_ - 1.
  // One seen at look 10 and next at look 12 has been away.
  const bool cameBack = t.lastLook >= 0 && t.lastLook != looks_ - 1;
  t.lastLook = looks_;
  // The map is keyed by raw address, so comparing the weak pointer also catches a new object that
  // sits where a destroyed one was.
  if (t.object.lock() != o || cameBack) {
    // New, or a pooled object handed out again (it was out of sight last look): start afresh.
    t = Track{};
    t.lastLook = looks_;
    // Drawn once per appearance, so the delay stays the same while the hazard remains in sight.
    t.reactionMs = hands_.drawReactionMs();
    t.object = o;
    t.position = o->position();
    t.rotation = o->rotation();
    t.seenFrame = worldFrame_;
    t.firstSeenMs = nowMs;
    return t;
  }
  // Until the world has moved since the last measurement the old velocity stands, which also keeps
  // the division below from being by zero.
  if (worldFrame_ > t.seenFrame) {
    const double frames = static_cast<double>(worldFrame_ - t.seenFrame);
    const qv::Vec2 p = o->position();
    t.velocity = (p - t.position) * (1.0 / frames);
    // Taken the shorter way round: from 350 to 10 degrees the raw difference is -340, which
    // becomes 20.
    double turn = o->rotation() - t.rotation;
    while (turn > 180) turn -= 360;
    while (turn < -180) turn += 360;
    t.turn = turn / frames;
    t.position = p;
    t.rotation = o->rotation();
    t.seenFrame = worldFrame_;
  }
  return t;
}

double Autoplay::characterRadius(const CharacterBody& c) {
  if (!shapes_) {
    shapes_ = std::make_unique<Shapes>();
    shapes_->load(app_.config.shareDir + "/data/shapes.json");
  }
  const std::string& sprite = c.data.sprite;
  if (auto it = radii_.find(sprite); it != radii_.end()) return it->second;
  // The same scale the body's outline is built at.
  const double scale = 0.25 * app_.gameVars.playerSize;
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  bool any = false;
  for (const qv::ShapeDef& shape : shapes_->physicsData(scale).get(sprite)) {
    // A shape without vertices is treated as a circle, for which two opposite corners of its
    // bounding square give the extents.
    std::vector<qv::Vec2> points = shape.vertices;
    if (points.empty())
      for (double sx : {-1.0, 1.0}) points.push_back({shape.center.x + sx * shape.radius, shape.center.y + sx * shape.radius});
    for (const qv::Vec2& p : points) {
      minX = any ? std::min(minX, p.x) : p.x;
      maxX = any ? std::max(maxX, p.x) : p.x;
      minY = any ? std::min(minY, p.y) : p.y;
      maxY = any ? std::max(maxY, p.y) : p.y;
      any = true;
    }
  }
  // An outline 40 wide and 60 high gives (40 + 60) / 4 = 25.
  double r = any ? ((maxX - minX) + (maxY - minY)) / 4 : 0;
  if (r <= 0) {
    // No outline: the art's size, as the body does then.
    const qv::Rect b = c.contentBounds();
    r = std::max(10.0, 0.4 * std::min(b.w, b.h));
  }
  radii_[sprite] = r;
  return r;
}

// Looks are stored in time order. With a reaction of 200 ms, at 1000 ms and with looks at 780, 797
// and 813, the first is dropped and the one at 797 is used, the newest that is at least 200 ms
// old.
bool Autoplay::perceived(Track& t, double nowMs, Track::Seen& out) const {
  // The newest look that is old enough; older ones are no longer needed.
  const double known = nowMs - t.reactionMs + 1e-6;
  while (t.seen.size() >= 2 && t.seen[1].ms <= known) t.seen.pop_front();
  if (t.seen.empty() || t.seen.front().ms > known) return false;
  out = t.seen.front();
  // Counted in world frames, so a pause ages the look without moving the hazard.
  const double k = static_cast<double>(worldFrame_ - out.worldFrame);
  if (out.isBeam) {
    out.beam.pivot = out.beam.pivot + out.beam.velocity * k;
    out.beam.angle += out.beam.turn * k;
    out.beam.burnsInFrames = std::max(0.0, out.beam.burnsInFrames - k);
  } else {
    BotCircle& c = out.circle;
    // Constant acceleration over k frames: a speed of 4 and an acceleration of 0.5 add 40 + 25 =
    // 65 units in 10 frames.
    c.position = {c.position.x + c.velocity.x * k + 0.5 * c.acceleration.x * k * k,
                  c.position.y + c.velocity.y * k + 0.5 * c.acceleration.y * k * k};
    c.velocity = c.velocity + c.acceleration * k;
  }
  return true;
}

// The scene must have a character, which play() checks before calling.
BotWorld Autoplay::look(Gameplay& scene, double nowMs) {
  const Env& env = app_.env;
  qv::Physics& physics = app_.engine.physics();
  CharacterBody* c = scene.character();
  BotWorld w;
  w.tuning = scene.launch();
  w.width = env.W;
  w.height = env.H;
  w.position = c->position();
  if (qv::Body* body = c->physicsBody()) w.velocity = body->linearVelocity();
  w.radius = characterRadius(*c);
  w.launchCount = launchesThisLife_;
  // The scale is that of the launch still to come, not of the last one made.
  w.gravity = app_.gameSettings.grav().y * kUnitsPerMetre *
              gravityScaleAfter(w.tuning, std::max(1, launchesThisLife_ + 1));
  const double sinceTap = nowMs - lastTapMs_;
  const double guard = LaunchControl::kTapGuardMs + kTapGuardMarginMs;
  w.canTap = !finger_.isDown() && sinceTap >= guard;
  w.framesUntilTap = w.canTap ? 0 : static_cast<int>(std::ceil((guard - sinceTap) / qv::kFrameMs));
  const double dt = Gameplay::kWorldStepSeconds;
  // Must rise before the track() calls below, which compare against it to find hazards that missed
  // a look.
  ++looks_;
  if (hands_.human() && !hands_.mayTap(nowMs)) {
    w.canTap = false;
    // The longer of the two waits counts. The tiny subtraction keeps a wait of exactly three
    // frames from rounding up to four.
    w.framesUntilTap = std::max(w.framesUntilTap,
                                static_cast<int>(std::ceil(hands_.msUntilTap(nowMs) / qv::kFrameMs - 1e-9)));
  }
  // What the hands take in of a hazard this look: perfect hands all of it at once, human
  // hands as it was their reaction time ago (nothing of it before that).
  auto take = [&](Track& t, const BotCircle* circle, const BotBeam* beam) {
    if (!hands_.human()) {
      if (circle) w.circles.push_back(*circle);
      if (beam) w.beams.push_back(*beam);
      return;
    }
    // The present look is stored even when harmless, and the planner gets the older one that
    // perceived() returns. A hazard that turns harmless is therefore still avoided until the
    // reaction time has passed.
    Track::Seen s;
    s.ms = nowMs;
    s.worldFrame = worldFrame_;
    s.isBeam = beam != nullptr;
    if (circle) s.circle = *circle;
    if (beam) s.beam = *beam;
    const bool harmless = !circle && !beam;
    if (harmless) s.circle.radius = -1;  // in sight, but nothing to avoid
    t.seen.push_back(s);
    Track::Seen known;
    if (!perceived(t, nowMs, known) || (!known.isBeam && known.circle.radius < 0)) return;
    if (known.isBeam) w.beams.push_back(known.beam);
    else w.circles.push_back(known.circle);
  };

  const Layers& layers = scene.layers();
  std::set<const void*> seen;
  for (const auto* layer : {&layers.background, &layers.gameplay, &layers.foreground}) {
    if (!*layer) continue;
    for (const auto& child : (*layer)->children()) {
      // A hidden laser is let through because its beam state, read below, decides whether it
      // matters.
      if (!child->isVisible() && !dynamic_cast<Laser*>(child.get())) continue;
      const qv::Vec2 p = child->position();
      if (auto* star = dynamic_cast<Star*>(child.get())) {
        if (star->collected() || !onScreen(p, 0, env)) continue;
        seen.insert(child.get());
        Track& t = track(child, nowMs);
        // Life is counted from when the bot first saw the star. Stars bypass take(), so even human
        // hands know of them at once.
        const double left = star->options().life - (nowMs - t.firstSeenMs);
        w.stars.push_back({p, Star::kRadius, static_cast<double>(star->options().score), left / qv::kFrameMs});
        continue;
      }
      if (auto* bubble = dynamic_cast<PowerUpBubble*>(child.get())) {
        if (bubble->popped() || !onScreen(p, 0, env)) continue;
        w.stars.push_back({p, PowerUpBubble::kRadius, 2, 1e9});
        continue;
      }
      Hazard* h = hazardOf(child.get());
      // Hazards are watched a margin beyond the screen, so one about to enter can be avoided
      // early; it counts as met only once on screen.
      if (!h || !h->isAwake() || !onScreen(p, kSightMargin, env)) continue;
      seen.insert(child.get());
      Track& t = track(child, nowMs);
      const std::string kind = h->kind();
      if (onScreen(p, 0, env) && kind != "mainBlade") kindsMet_.insert(kind);

      if (auto* laser = dynamic_cast<Laser*>(child.get())) {
        const int beam = static_cast<int>(laser->beam());
        // t.beam still holds the state of the previous look, so the charge is timed from the first
        // look that finds it and later looks do not move the start.
        if (beam == static_cast<int>(Laser::Beam::Charging) && t.beam != beam) t.chargeStartMs = nowMs;
        t.beam = beam;
        if (laser->beam() == Laser::Beam::Idle) {
          take(t, nullptr, nullptr);
          continue;
        }
        if (onScreen(p, 0, env) || onScreen(laser->muzzle(), 0, env)) kindsMet_.insert(kind);
        BotBeam beamLine;
        beamLine.pivot = p;
        beamLine.velocity = t.velocity;
        beamLine.angle = laser->rotation();
        beamLine.turn = t.turn;
        const double m = distanceBetween(laser->muzzle(), p);
        beamLine.nearS = m + env.C.x - env.H;
        beamLine.farS = m + env.C.x + env.H;
        beamLine.halfThickness = Laser::kBeamThickness / 2;
        if (laser->beam() == Laser::Beam::Charging)
          beamLine.burnsInFrames = std::max(0.0, (Laser::kChargeMs - (nowMs - t.chargeStartMs)) / qv::kFrameMs);
        take(t, nullptr, &beamLine);
        continue;
      }
      BotCircle circle;
      circle.position = p;
      circle.velocity = t.velocity;
      if (auto* blade = bladeOf(child.get())) {
        if (!blade->isBlade) {  // a launcher that has fired is an empty tube
          take(t, nullptr, nullptr);
          continue;
        }
        circle.radius = blade->bodyRadius();
        circle.lethal = !blade->isRag;
      } else if (auto* anvil = anvilOf(child.get())) {
        circle.radius = Anvil::kRadius;
        circle.lethal = false;
        (void)anvil;
      } else if (auto* bomb = dynamic_cast<Bomb*>(child.get())) {
        if (!bomb->isBomb) {  // harmless until launched
          take(t, nullptr, nullptr);
          continue;
        }
        circle.radius = Bomb::kRadius;
      } else {
        continue;
      }
      // What falls under gravity is read off its body.
      if (qv::Body* body = physics.bodyOf(*child); body && body->type() == qv::BodyType::Dynamic) {
        // The body's own velocity replaces the measured one. Per-second values become per-frame
        // ones: with a step of 0.02 s, 300 units per second are 6 per frame, and acceleration
        // takes the step twice.
        circle.velocity = body->linearVelocity() * dt;
        circle.acceleration = {0, app_.gameSettings.grav().y * kUnitsPerMetre * body->gravityScale() * dt * dt};
      }
      take(t, &circle, nullptr);
    }
  }
  // Forget what has left.
  for (auto it = tracks_.begin(); it != tracks_.end();) {
    // An object out of sight but alive keeps its Track; if it returns, track() sees the gap in
    // lastLook and starts it afresh.
    if (!seen.count(it->first) && it->second.object.expired()) it = tracks_.erase(it);
    else ++it;
  }
  return w;
}

void Autoplay::play(Gameplay& scene, double nowMs) {
  CharacterBody* c = scene.character();
  if (!c) return;
  // A different character means a new life: the hover wait starts over and launches count from 0.
  if (placedCharacter_ != c) {
    placedCharacter_ = c;
    placedAtMs_ = nowMs;
    launchesThisLife_ = 0;
  }
  const bool worldMoves = !app_.gameVars.physicsPause;
  // Comes before the noBounce return, so a character knocked out of control still gets its finger
  // lifted. A hold of 5 ends on the sixth world frame after the tap.
  if (finger_.isDown() && worldMoves && --holdLeft_ < 0) finger_.up(nowMs);
  if (c->noBounce || !worldMoves) return;

  BotAction action;
  if (!c->active) {
    // Floating in: the first tap once it has arrived.
    if (nowMs - placedAtMs_ < kHoverTapMs || finger_.isDown() || nowMs - lastTapMs_ < 300) return;
    action = {true, kHoverHold, 0};
  } else {
    lastLook_ = look(scene, nowMs);
    action = AutoplayPlanner::choose(lastLook_).action;
    if (!action.tap) return;
  }

  if (!hands_.mayTap(nowMs)) return;  // the hover tap too keeps to a person's pace

  // The finger: below the character on screen, swiping sideways by the speed wanted; human
  // hands land it a little off and misjudge the swipe by a share of its length.
  const Env& env = app_.env;
  const qv::Vec2 at = c->parent() ? c->parent()->localToContent(c->position()) : c->position();
  const double factor = scene.launch().swipeMultiplier > 0 ? scene.launch().swipeMultiplier : 1;
  // Undoes the game's swipe multiplier: a wanted speed of 300 at a multiplier of 1.5 needs a swipe
  // of 200. A multiplier of 0 or less counts as 1.
  const double meant = action.vx / factor;
  const double off = hands_.swipe(meant);
  const qv::Vec2 aim = hands_.land({at.x, at.y + kTapDrop});
  // Leaves room for the whole swipe. With a width of 320 and a swipe of 50 the start lies in 8 to
  // 262, so the end is at most 312; a swipe of -50 starts in 58 to 312.
  const double x0 = std::clamp(aim.x, kEdge - std::min(off, 0.0), env.W - kEdge - std::max(off, 0.0));
  const double y0 = std::clamp(aim.y, kEdge, env.H - kEdge);
  finger_.down({x0, y0}, nowMs);
  finger_.move({x0 + off, y0}, nowMs);
  hands_.tapped(nowMs);
  holdLeft_ = action.holdFrames;
  if (action.holdFrames == 0) finger_.up(nowMs);  // a flick: down, across and up in one frame
  lastTapMs_ = nowMs;
  ++launchesThisLife_;
  ++taps_;
}

}  // namespace quorvel
