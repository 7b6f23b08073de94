/*
 * Builds and runs one character: a body sprite and a layered face inside one inner group, plus,
 * for the playable mode, a physics body and a second sensor body that follows it from the
 * background layer. A frame listener drives it: the nearest blade sets the target values for eyes,
 * mouth, face size and trembling, and the eased values then move the face groups towards them. The
 * operations change art, sound, physics and timers around that loop and share its state, above all
 * the inner group, the mouth frame and the remembered mood. Layers and timer callbacks hold weak
 * pointers, so each use first checks that the target still lives. After destroy() the loop is gone
 * and the main operations return at once.
 */
#include "game/characters/CharacterBody.h"

#include <cmath>
#include <limits>

#include "engine/audio/Audio.h"
#include "engine/display/Sprite.h"
#include "engine/physics/Physics.h"
#include "game/app/App.h"
#include "game/characters/CharacterEye.h"
#include "game/characters/FaceLayout.h"
#include "game/characters/Objects.h"
#include "game/gameplay/ContactFlags.h"
#include "game/gameplay/Layers.h"
#include "game/hazards/Debris.h"
#include "game/hazards/Hazard.h"
#include "game/presentation/Helpers.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"
#include "game/presentation/Voices.h"
#include "game/screens/Celebrations.h"
#include "game/state/GameVars.h"

namespace quorvel {

namespace {

constexpr double kFaceOffsetDistance = 8;   // how far the face slides towards the danger
constexpr double kCloseDistance = 200;      // closeness = 200 / distance ...
constexpr double kMaxCloseness = 1.5;       // ... up to this
constexpr double kCalmDistance = 450;       // beyond: the calm mouth
constexpr double kScaredDistance = 250;     // within: the scared mouth
constexpr double kCorpseTremble = 5;        // a corpse trembles this much harder
constexpr double kCorpseLook = -90;         // a corpse's eyes look up
constexpr double kFaceEaseRate = 0.1;
// The brows tilt by base + perScale * face scale and rise by lift * (scale - 1); see updateBrows
// for the numbers.
constexpr double kBrowBase = 10, kBrowPerScale = 10, kBrowLift = 4;

std::shared_ptr<qv::Group> newGroup(const char* name) {
  auto g = std::make_shared<qv::Group>();
  g->name = name;
  return g;
}

}  // namespace

// Works in two steps because build() hands out shared pointers to the object, which needs an
// owning shared_ptr to exist first; the constructor could not do it. If both options are set, icon
// wins over corpse.
std::shared_ptr<CharacterBody> CharacterBody::createObject(App& app, const std::string& name,
                                                           CharacterOptions options) {
  const Mode mode = options.icon ? Mode::Icon : options.corpse ? Mode::Corpse : Mode::Playable;
  std::shared_ptr<CharacterBody> body(new CharacterBody(app, mode));
  body->build(name, options);
  return body;
}

CharacterBody::~CharacterBody() = default;

// The base class supplies shared_from_this, so its pointer is cast back down. It must not be
// called from the constructor.
std::shared_ptr<CharacterBody> CharacterBody::self() {
  return std::static_pointer_cast<CharacterBody>(qv::DisplayObject::shared_from_this());
}

// Order matters here: the record picks the art and the voice, the body sprite must exist before
// buildPhysics measures it, and the face goes in after the body so that it is drawn on top.
void CharacterBody::build(const std::string& characterName, const CharacterOptions& options) {
  // The record: an unknown name falls back to the first character rather than failing.
  if (const CharacterRecord* r = app_.objects.record(characterName)) {
    data = *r;
  } else {
    app_.print("NO CHARACTER " + characterName);
    // With an empty roster the record keeps its default values and takes just the requested name.
    if (!app_.objects.objectData().empty()) data = app_.objects.objectData().front();
    else data.name = characterName;
  }
  this->name = "character";

  // The voice: its theme and the small voice of micro, ready before the first word.
  app_.voices.init();
  // The "04" fallback must match the one in playVoice, so that the theme loaded here is the one
  // asked for later.
  app_.voices.setTheme(data.voice.empty() ? "04" : data.voice);
  app_.voices.loadInSounds("micro");
  app_.voices.loadInSounds(app_.voices.currentTheme());

  hooks_ = options;
  // The copied hooks live as long as the body, but the caller's Layers need not, so the pointer is
  // dropped and the groups are kept weakly instead.
  hooks_.layers = nullptr;
  if (options.layers) {
    background_ = options.layers->background;
    foreground_ = options.layers->foreground;
    gameplay_ = options.layers->gameplay;
    gui_ = options.layers->gui;
  }

  // Trembling and the micro scaling act on this group, not on the object itself, whose position
  // and rotation belong to the physics body.
  inner_ = newGroup("inner");
  insert(inner_);
  body = app_.spriteManager.getSprite(data.sprite);
  body->name = "body";
  inner_->insert(body);

  if (mode_ == Mode::Playable) buildPhysics();
  setScale(app_.gameVars.playerSize);
  buildFace();

  const double now = app_.engine.clock().nowMs();
  // Set before the listener starts: nextBlinkMs_ begins at 0, so the first update would otherwise
  // blink at once.
  scheduleBlink(now);
  std::weak_ptr<CharacterBody> weak = self();
  // The listener holds the body weakly; a strong capture would keep it alive for as long as the
  // listener is registered.
  frameListener_ = app_.engine.frameListeners().add(self(), [weak](double nowMs) {
    if (auto b = weak.lock()) b->update(nowMs);
  });
}

// Prepares three outlines from the same art: normal at 0.25 * size, micro at 0.4 of that, and the
// skim zone at 0.5 * size, twice the normal one. Both body outlines are kept so that makeMicro can
// swap them without loading again.
void CharacterBody::buildPhysics() {
  Shapes shapes;
  // A failed load is logged and the method goes on; an empty outline is caught by the circle
  // fallback below.
  if (!shapes.load(app_.config.shareDir + "/data/shapes.json"))
    app_.print("Character outlines: " + shapes.error());
  const double size = app_.gameVars.playerSize;
  bodyOutline_ = shapes.physicsData(0.25 * size).get(data.sprite);
  microOutline_ = shapes.physicsData(0.25 * kMicroScale * size).get(data.sprite);
  std::vector<qv::ShapeDef> skim = shapes.physicsData(0.5 * size).get(data.sprite);
  if (bodyOutline_.empty()) {
    // No outline for this art: a circle of the art's size keeps the character playable.
    app_.print("NO OUTLINE FOR " + data.sprite);
    const qv::Rect b = body->localBounds();
    // The bounds are unscaled, hence the factor size. Art of 100 by 80 at size 0.5 gives 80 * 0.5
    // * 0.5 = 20, so micro gets 8 and the skim zone 40, the same ratios as the real outlines. The
    // radius has a floor of 8.
    const double r = std::max(8.0, std::min(b.w, b.h) * 0.5 * size);
    bodyOutline_ = {qv::ShapeDef::circle(r)};
    microOutline_ = {qv::ShapeDef::circle(r * kMicroScale)};
    skim = {qv::ShapeDef::circle(r * 2)};
  }

  qv::Physics& physics = app_.engine.physics();
  qv::BodyDef def;
  def.type = qv::BodyType::Dynamic;
  def.shapes = bodyOutline_;
  def.isSensor = true;  // passes through everything until the first launch
  physics.addBody(self(), def);

  // The skim zone lives in the background layer; without that layer the character still has its
  // own body, and skimmer stays null.
  auto bg = background_.lock();
  if (!bg) return;
  skimmer = std::make_shared<SkimZone>();
  skimmer->name = "skimmer";
  skimmer->owner = self();
  skimmer->setVisible(false);
  bg->insert(skimmer);
  qv::BodyDef skimDef;
  skimDef.type = qv::BodyType::Dynamic;  // a sensor meets the static blades only when dynamic
  skimDef.shapes = skim;
  skimDef.isSensor = true;
  // moveSkimmer places the zone each frame, so gravity is switched off; it would pull the zone
  // away from the character between updates.
  skimDef.gravityScale = 0;
  skimDef.canSleep = false;
  physics.addBody(skimmer, skimDef);
}

// Nests three groups: faceRoot holds the record's fixed placement, faceOffset slides towards the
// danger, and faceScale swells. Eyes and brows sit in the innermost one, while the mouth hangs on
// faceOffset, so it slides with the face but does not grow.
void CharacterBody::buildFace() {
  const FaceLayout& layout = FaceLayout::forType(data.faceType);
  faceRoot_ = newGroup("faceRoot");
  faceRoot_->setPosition(data.facePos.x, data.facePos.y);
  faceRoot_->setRotation(data.facePos.rotation);
  faceRoot_->setScale(data.facePos.scale);
  inner_->insert(faceRoot_);
  faceOffsetGroup_ = newGroup("faceOffset");
  faceRoot_->insert(faceOffsetGroup_);
  faceScaleGroup_ = newGroup("faceScale");
  faceOffsetGroup_->insert(faceScaleGroup_);

  auto placeEye = [&](const FaceLayout::Feature& f) {
    auto eye = CharacterEye::create(app_);
    eye->setPosition(f.x, f.y);
    eye->setScale(f.scale);
    faceScaleGroup_->insert(eye);
    return eye;
  };
  leftEye_ = placeEye(layout.leftEye);
  rightEye_ = placeEye(layout.rightEye);
  leftEye_->name = "leftEye";
  rightEye_->name = "rightEye";

  // Icons leave browGroup_ and both brow pointers null, which is what makes updateBrows return
  // early for them.
  if (mode_ != Mode::Icon) {
    browGroup_ = newGroup("brows");
    faceScaleGroup_->insert(browGroup_);
    auto placeBrow = [&](const FaceLayout::Feature& f, const char* browName) {
      auto brow = app_.spriteManager.getSprite("eyeBrow");
      brow->name = browName;
      brow->setPosition(f.x, f.y - FaceLayout::kBrowAboveEye);
      brow->setScale(f.scale);
      browGroup_->insert(brow);
      return brow;
    };
    leftBrow_ = placeBrow(layout.leftEye, "leftBrow");
    rightBrow_ = placeBrow(layout.rightEye, "rightBrow");
  }

  // The order of these names is the numbering of kMouthClosed to kMouthPain, 1 to 5; reordering
  // one without the other shows the wrong mouth.
  auto mouth = app_.spriteManager.getAnimation(
      {.frames = {"mouthClosed", "mouthHappy", "mouthSad", "mouthShocked", "mouthPain"}, .loopCount = std::nullopt});
  mouth->name = "mouth";
  mouth->setPosition(layout.mouth.x, layout.mouth.y);
  mouth->setRotation(layout.mouth.rotation);
  mouth->setScale(layout.mouth.scale);
  faceOffsetGroup_->insert(mouth);
  // The cast gives null if the art is not a sprite; setMouth and mouthFrame allow for that.
  mouth_ = std::dynamic_pointer_cast<qv::Sprite>(mouth);
  setMouth(kMouthClosed);

  if (layout.pupilsOnly) {
    leftEye_->noBack();
    rightEye_->noBack();
  }
  // The right eye is hidden rather than left out, so code that drives both eyes needs no special
  // case.
  if (layout.oneEye) {
    rightEye_->setVisible(false);
    if (rightBrow_) rightBrow_->setVisible(false);
  }
}

// --- per frame ---------------------------------------------------------------------------

void CharacterBody::update(double nowMs) {
  // One frame, skipped while the game holds physics. Tracking comes first because it sets the
  // targets that easeFace moves towards. Icons skip both, so their face stays at rest and they
  // just blink.
  if (destroyed_ || isRemoved() || app_.gameVars.physicsPause) return;
  updateStarMan();
  if (mode_ != Mode::Icon) updateTracking();
  updateBrows();
  if (mode_ != Mode::Icon) easeFace();
  if (nowMs >= nextBlinkMs_) {
    blink();
    scheduleBlink(nowMs);
  }
  moveSkimmer();
}

// Runs on the overlay's presence, not on the starMan flag, so setWhiteStarMan(true) alone also
// flickers. Tint channels fall between 0.01 and 1, alpha between 0.3 and 1, and about two frames
// in three leave a sparkle.
void CharacterBody::updateStarMan() {
  if (!starManBody) return;
  qv::Random& random = app_.engine.random();
  const float r = static_cast<float>(random.between(1, 100)) / 100.f;
  const float g = static_cast<float>(random.between(1, 100)) / 100.f;
  const float b = static_cast<float>(random.between(1, 100)) / 100.f;
  starManBody->setTint(r, g, b);
  starManBody->setAlpha(random.between(30, 100) / 100.0);
  if (random.between(1, 3) <= 2) emitSparkle(position());
}

void CharacterBody::updateTracking() {
  // The nearest blade, in the playfield's space (the gameplay layer's, shared by the
  // playfield's layers and the physics world), whatever the camera's zoom.
  const qv::Vec2 me = toPlayfield(localToContent({0, 0}));
  std::optional<qv::Vec2> nearest;
  // Infinity stands for no blade: it loses to any real distance and, being beyond kCalmDistance,
  // yields the happy mouth below.
  double d = std::numeric_limits<double>::infinity();
  for (const qv::Vec2& p : activeBlades()) {
    const double dist = distanceBetween(me, p);
    if (dist < d) {
      d = dist;
      nearest = p;
    }
  }
  nearestDistance_ = nearest ? std::optional<double>(d) : std::nullopt;

  // A blade at 500 gives the happy mouth, at 300 the closed one, at 200 the sad one. The next two
  // lines override in turn: the intro motion beats distance, and a clip that has just started
  // beats both.
  int mood = d > kCalmDistance ? kMouthHappy : d < kScaredDistance ? kMouthSad : kMouthClosed;
  if (introTransition != 0) mood = kMouthSad;
  if (app_.engine.clock().nowMs() < voiceHoldUntilMs_) mood = kMouthShocked;
  // The frame is set on a change of mood, so a mouth set elsewhere, such as by makeSmile, stays
  // until the mood next changes. mood_ starts at 0, which is no mood, so the first tracked frame
  // sets the mouth.
  if (mood != mood_) {
    mood_ = mood;
    setMouth(mood);
  }

  if (nearest) {
    // The direction is measured in the playfield, but the eyes turn with the body, so the body's
    // rotation is taken off again. A corpse uses its fixed angle instead.
    const double a = mode_ == Mode::Corpse ? kCorpseLook : directionAngle(me, *nearest) - rotation();
    leftEye_->setLookingAngle(a);
    rightEye_->setLookingAngle(a);
    faceOffsetAngle_.actual = a;
    faceOffsetDistance_.actual = kFaceOffsetDistance;
    // At distance 400 closeness is 0.5 and the face target 1.5; at 100 the quotient 2 is capped at
    // 1.5, so the face grows to at most 2.5 times its size.
    closeness_ = clamp(kCloseDistance / d, 0, kMaxCloseness);
    faceScale_.actual = 1 + closeness_;
    // A new random direction each frame makes the tremble. Its length is at most 1.5 for a living
    // character and 7.5 for a corpse, and it moves the inner group, so the physics position is
    // untouched.
    const double length = mode_ == Mode::Corpse ? kCorpseTremble * closeness_ : closeness_;
    const qv::Vec2 shift = getPower(app_.engine.random().real(0, 360), length);
    inner_->setPosition(shift.x, shift.y);
  } else {
    // The offset angle keeps its last target while the distance goes to 0, so the face slides home
    // along the line it went out on.
    closeness_ = 0;
    faceOffsetDistance_.actual = 0;
    leftEye_->setLookingAngle(std::nullopt);
    rightEye_->setLookingAngle(std::nullopt);
    faceScale_.actual = 1;
    inner_->setPosition(0, 0);  // nothing to fear: the trembling stops
  }
}

// At rest (scale 1) the brows tilt 20 degrees to either side with no lift; at scale 2.5 they tilt
// 35 degrees and rise by 6.
void CharacterBody::updateBrows() {
  if (!browGroup_) return;
  const double s = faceScale_.eased;
  leftBrow_->setRotation(-(kBrowBase + kBrowPerScale * s));
  rightBrow_->setRotation(kBrowBase + kBrowPerScale * s);
  browGroup_->setY(-kBrowLift * (s - 1));
}

// Applies the eased values to the groups, heading for the targets left by updateTracking. The
// offset moves the whole face, the scale just the eyes and brows.
void CharacterBody::easeFace() {
  const double s = faceScale_.getEased(kFaceEaseRate);
  const double angle = faceOffsetAngle_.getEased(kFaceEaseRate);
  const double distance = faceOffsetDistance_.getEased(kFaceEaseRate);
  faceScaleGroup_->setScale(s);
  const qv::Vec2 at = getPower(angle, distance);
  faceOffsetGroup_->setPosition(at.x, at.y);
}

// The zone has a different parent from the character, so the position goes through content space.
// The parent check covers a zone already taken out of the tree.
void CharacterBody::moveSkimmer() {
  if (!skimmer || !skimmer->parent()) return;
  const qv::Vec2 at = skimmer->parent()->contentToLocal(localToContent({0, 0}));
  skimmer->setPosition(at.x, at.y);
  skimmer->setRotation(rotation());
}

// A findBlades hook replaces the search entirely; otherwise the three playfield layers are walked
// recursively, skipping those that are hidden or gone.
std::vector<qv::Vec2> CharacterBody::activeBlades() const {
  if (hooks_.findBlades) return hooks_.findBlades();
  // Every blade that is in play: visible all the way up, flagged a blade, awake.
  std::vector<qv::Vec2> out;
  std::function<void(const qv::Group&)> walk = [&](const qv::Group& g) {
    for (const auto& child : g.children()) {
      // A hidden group cuts off its whole subtree.
      if (!child->isVisible()) continue;
      if (const ContactFlags* f = contactFlagsOf(child.get()); f && f->isBlade) {
        const Hazard* h = hazardOf(child.get());
        // A flagged blade with no Hazard counts as awake; one whose Hazard sleeps is left out.
        if (!h || h->isAwake()) out.push_back(toPlayfield(child->localToContent({0, 0})));
        // The walk does not go inside a blade, so a blade built from several parts is counted
        // once.
        continue;
      }
      if (const qv::Group* sub = child->asGroup()) walk(*sub);
    }
  };
  for (const auto* layer : {&background_, &gameplay_, &foreground_})
    if (auto l = layer->lock(); l && l->isVisible()) walk(*l);
  return out;
}

// Without a gameplay layer the parent's space stands in, and without a parent the point is
// returned unchanged.
qv::Vec2 CharacterBody::toPlayfield(qv::Vec2 contentPoint) const {
  if (auto g = gameplay_.lock()) return g->contentToLocal(contentPoint);
  if (parent()) return parent()->contentToLocal(contentPoint);
  return contentPoint;
}

// Picks a delay of 500 to 1500 ms: called at 10000, the next blink falls between 10500 and 11500.
void CharacterBody::scheduleBlink(double nowMs) {
  nextBlinkMs_ = nowMs + app_.engine.random().between(static_cast<int>(kBlinkMinMs),
                                                      static_cast<int>(kBlinkMaxMs));
}

void CharacterBody::setMouth(int frame) {
  if (mouth_) mouth_->setFrame(frame);
}

int CharacterBody::mouthFrame() const { return mouth_ ? mouth_->frame() : kMouthClosed; }

// The point is in the space of the character's parent. A hook receives it as it is; the built-in
// sparkle needs it converted to the background layer.
void CharacterBody::emitSparkle(qv::Vec2 at) {
  if (hooks_.sparkle) {
    hooks_.sparkle(at);
    return;
  }
  auto bg = background_.lock();
  if (!bg || !parent()) return;
  // The one sparkle of the game (the celebrations' too), in the background layer.
  Sparkle::emit(app_, *bg, bg->contentToLocal(parent()->localToContent(at)));
}

// The pointer is kept here, which is why moveSkimmer checks for a parent. destroy() resets skimmer
// before it removes the body, so on that path there is nothing left to do.
void CharacterBody::onRemoved() {
  if (skimmer) skimmer->removeSelf();
}

nlohmann::json CharacterBody::state() const {
  // Indexed by the Mode enum, so the order must match Playable, Corpse, Icon.
  static const char* modes[] = {"playable", "corpse", "icon"};
  nlohmann::json j;
  j["name"] = data.name;
  j["mode"] = modes[static_cast<int>(mode_)];
  j["isSensor"] = isSensor();
  j["isActive"] = isActive;
  j["isMicro"] = isMicro;
  j["starMan"] = starMan;
  j["burned"] = burned;
  j["noBounce"] = noBounce;
  j["hat"] = hat ? nlohmann::json(hat->name) : nlohmann::json();
  j["angel"] = angelGroup != nullptr;
  j["mouth"] = mouthFrame();
  j["faceScale"] = faceScale();
  j["nearestBlade"] = nearestDistance_ ? nlohmann::json(*nearestDistance_) : nlohmann::json();
  return j;
}

// --- physics -----------------------------------------------------------------------------

qv::Body* CharacterBody::physicsBody() const {
  // Corpses and icons have no body, so the accessors below fall back to neutral answers: not a
  // sensor, gravity scale 1, and setters that do nothing.
  if (destroyed_ || mode_ != Mode::Playable) return nullptr;
  qv::Body* b = app_.engine.physics().bodyOf(*this);
  // A body left behind by an object that lived at this address before is not ours.
  return b && !b->isRemoved() && b->object().get() == this ? b : nullptr;
}

qv::Body* CharacterBody::skimmerBody() const {
  if (!skimmer) return nullptr;
  qv::Body* b = app_.engine.physics().bodyOf(*skimmer);
  return b && !b->isRemoved() && b->object() == skimmer ? b : nullptr;
}

bool CharacterBody::isSensor() const {
  qv::Body* b = physicsBody();
  return b ? b->isSensor() : false;
}

void CharacterBody::setSensor(bool on) {
  if (qv::Body* b = physicsBody()) b->setSensor(on);
}

double CharacterBody::gravityScale() const {
  qv::Body* b = physicsBody();
  return b ? b->gravityScale() : 1.0;
}

void CharacterBody::setGravityScale(double scale) {
  if (qv::Body* b = physicsBody()) b->setGravityScale(scale);
}

// --- operations --------------------------------------------------------------------------

void CharacterBody::makeMicro(bool on) {
  if (destroyed_) return;
  app_.sounds.play("pop0" + std::to_string(app_.engine.random().between(1, 3)));
  isMicro = on;
  qv::Transitions& tr = app_.engine.transitions();
  // Drops a pop still running, so that two quick switches do not pull the scale in different
  // directions.
  tr.cancelFor(inner_);
  if (on) inner_->setScale(1.1);
  // Two steps end to end: swell to 1.3 in 100 ms, then settle in the next 100, which is why the
  // second is delayed by exactly the first's length. Going micro runs 1.1, 1.3, 0.4; going back
  // runs from the current scale through 1.3 to 1.
  tr.to(inner_, {.xScale = 1.3, .yScale = 1.3}, {.timeMs = 100, .easing = qv::Easing::OutQuad});
  const double end = on ? kMicroScale : 1.0;
  tr.to(inner_, {.xScale = end, .yScale = end},
        {.delayMs = 100, .timeMs = 100, .easing = qv::Easing::InOutQuad});
  // The outline swaps at once; the flight goes on at the same speed. The skim zone keeps its
  // size, so near misses stay as easy to score.
  if (qv::Body* b = physicsBody()) {
    const qv::Vec2 v = b->linearVelocity();
    b->setShapes(on ? microOutline_ : bodyOutline_);
    b->setLinearVelocity(v.x, v.y);
  }
}

void CharacterBody::setStarMan(bool on) {
  // Switching on twice is ignored, so the loop does not restart. Switching off goes through even
  // when it was not on, and then still stops the channel and resumes the music.
  if (destroyed_ || (on && starMan)) return;
  starMan = on;
  setWhiteStarMan(on);
  qv::Audio& audio = app_.engine.audio();
  if (on) {
    audio.pause(Sounds::kMusicChannel);
    app_.sounds.play(app_.sounds.chiptune ? "c_starMan" : "starMan",
                     {.channel = Sounds::kStarManChannel, .loops = -1});
  } else {
    audio.stop(Sounds::kStarManChannel);
    app_.sounds.resumeMusic();
  }
}

// starManBody doubles as the state: set while the overlay is shown, null otherwise, which also
// stops the flicker in updateStarMan.
void CharacterBody::setWhiteStarMan(bool on) {
  if (on) {
    if (starManBody) return;
    starManBody = app_.spriteManager.getSprite(data.sprite + "White");
    starManBody->name = "starManBody";
    inner_->insert(starManBody);  // on top of everything, the face included
  } else if (starManBody) {
    starManBody->removeSelf();
    starManBody.reset();
  }
}

// Replaces the sprite instead of changing it, so a pointer to the old body goes stale. The tint is
// carried over, which keeps a charred character charred, and index 0 keeps the art behind the
// face.
void CharacterBody::setWhite(bool on) {
  auto art = app_.spriteManager.getSprite(on ? data.sprite + "White" : data.sprite);
  art->name = "body";
  if (body) {
    art->setTint(body->tint());
    body->removeSelf();
  }
  body = art;
  inner_->insert(0, body);
}

void CharacterBody::fry() {
  if (destroyed_) return;
  qv::Random& random = app_.engine.random();
  app_.sounds.play("burn0" + std::to_string(random.between(1, 3)));
  const qv::Vec2 here = position();
  if (auto top = gui_.lock()) debris::flash(app_, *top);
  if (auto bg = background_.lock()) debris::burst(app_, *bg, here, {20, 100, 40});

  negative();
  if (hooks_.frameShake) hooks_.frameShake();

  // Two bright discs where it burnt, shrinking away after a moment.
  if (auto bg = background_.lock()) {
    struct Disc { double scale, alpha, shrinkMs; };
    // Both discs wait 250 ms; the larger, half-clear one is gone at 350 ms, the smaller opaque one
    // at 325.
    for (const Disc& d : {Disc{1.3, 0.5, 100}, Disc{1.0, 1.0, 75}}) {
      auto disc = app_.spriteManager.getSprite("eyeBig");
      disc->name = "burnDisc";
      disc->setPosition(here.x, here.y);
      disc->setScale(d.scale);
      disc->setAlpha(d.alpha);
      bg->insert(disc);
      std::weak_ptr<qv::DisplayObject> weak = disc;
      app_.engine.transitions().to(
          disc, {.xScale = 0.01, .yScale = 0.01},
          {.delayMs = 250, .timeMs = d.shrinkMs, .easing = qv::Easing::InQuad,
           .onComplete = [weak] { if (auto o = weak.lock()) o->removeSelf(); }});
    }
  }

  body->setTint(kCharredR, kCharredG, kCharredB);

  // The world holds its breath for 100 ms, then the charred body drops. The world is resumed
  // even when the body went meanwhile, but not past a teardown (the layer is gone then) and
  // not in the middle of a hit-stop, which restarts the world itself.
  qv::Physics& physics = app_.engine.physics();
  physics.pause();
  std::weak_ptr<CharacterBody> weak = self();
  App* app = &app_;
  // Captures the App separately from the weak body, because physics must be resumed even if the
  // body no longer exists. The burned and noBounce flags are set here, so they take effect 100 ms
  // after the call.
  auto resume = [app, weak] {
    if (!app->gameVars.physicsPause) app->engine.physics().resume();
    auto b = weak.lock();
    if (!b || b->destroyed_) return;
    // Negative y is up, so the body makes a short hop before it falls.
    if (qv::Body* pb = b->physicsBody()) pb->setLinearVelocity(0, -200);
    b->burned = true;
    b->noBounce = true;
  };
  // The timer is tied to the gameplay layer when there is one. With neither layer nor parent the
  // callback runs at once, so physics does not stay paused.
  if (auto home = gameplay_.lock()) app_.engine.timers().after(home, 100, resume);
  else if (parent()) app_.engine.timers().after(100, resume);
  else resume();
}

// Putting on a hat replaces one already worn.
void CharacterBody::xmas() {
  if (hat && hat->object) hat->object->removeSelf();
  auto sprite = app_.spriteManager.getSprite("christmasHat");
  sprite->name = "christmasHat";
  // On the halo's place, then moved and tilted by the hat's own offset.
  sprite->setPosition(data.angel.x + data.hat.x, data.angel.y + data.angel.haloDistance + data.hat.y);
  sprite->setRotation(data.hat.rotation);
  inner_->insert(sprite);
  // The hat was just added on top, so the face is raised above it and the star-man overlay above
  // both.
  faceRoot_->toFront();
  if (starManBody) starManBody->toFront();
  hat = Hat{"christmasHat", sprite};
}

void CharacterBody::detachHat() {
  if (!hat) return;
  auto sprite = hat->object;
  // Cleared first, so the character counts as hatless whichever way the method ends.
  hat.reset();
  if (!sprite) return;
  auto fg = foreground_.lock();
  if (!fg || destroyed_) {
    sprite->removeSelf();
    return;
  }
  // Thrown off where it sits on screen, spinning away under light gravity.
  const qv::Vec2 at = fg->contentToLocal(sprite->localToContent({0, 0}));
  // The new sprite no longer inherits the character's scales, so they are multiplied in: size 0.5
  // while micro gives 0.5 * 0.4 = 0.2.
  const double scale = xScale() * inner_->xScale();
  sprite->removeSelf();
  auto thrown = app_.spriteManager.getSprite("christmasHat");
  thrown->name = "thrownHat";
  thrown->setPosition(at.x, at.y);
  thrown->setRotation(rotation() + data.hat.rotation);
  thrown->setScale(scale);
  fg->insert(thrown);
  qv::BodyDef def;
  def.type = qv::BodyType::Dynamic;
  def.isSensor = true;
  def.gravityScale = 0.35;
  const qv::Rect b = thrown->localBounds();
  def.shapes = {qv::ShapeDef::circle(std::max(1.0, std::min(b.w, b.h) * 0.5 * scale))};
  if (qv::Body* hb = app_.engine.physics().addBody(thrown, def)) hb->setAngularVelocity(300);
  std::weak_ptr<qv::DisplayObject> weak = thrown;
  // The thrown hat belongs to the foreground layer and its timer to the hat, so it flies on for
  // its 3 seconds even if the character is destroyed.
  app_.engine.timers().after(thrown, 3000, [weak] {
    if (auto o = weak.lock()) o->removeSelf();
  });
}

void CharacterBody::angel(bool on) {
  if (!on) {
    if (haloTimer_) app_.engine.timers().cancel(haloTimer_);
    haloTimer_ = 0;
    if (angelGroup) angelGroup->removeSelf();
    angelGroup.reset();
    return;
  }
  if (angelGroup) return;
  const AngelPlacement& a = data.angel;
  angelGroup = newGroup("angel");
  angelGroup->setPosition(a.x, a.y);
  angelGroup->setRotation(a.rotation);
  // Added to the object, not to the inner group, so wings and halo neither tremble nor shrink with
  // micro.
  insert(0, angelGroup);  // at the very back, behind the body
  for (int side : {-1, 1}) {
    auto wing = app_.spriteManager.getAnimation(
        {.frames = {"wingFrame01", "wingFrame02", "wingFrame03"}, .time = 200, .loopCount = 0});
    wing->name = side < 0 ? "wingLeft" : "wingRight";
    // With wingDistance 60 the wings sit at -30 and 30.
    wing->setPosition(side * a.wingDistance / 2, 0);
    wing->setScale(side < 0 ? a.haloScale : -a.haloScale, a.haloScale);  // the right one mirrored
    if (auto s = std::dynamic_pointer_cast<qv::Sprite>(wing)) s->play();
    angelGroup->insert(wing);
  }
  auto halo = app_.spriteManager.getSprite("halo");
  halo->name = "halo";
  halo->setPosition(0, a.haloDistance);
  halo->setScale(a.haloScale);
  angelGroup->insert(halo);

  // The halo wanders about its place for as long as it is there.
  std::weak_ptr<qv::DisplayObject> weakHalo = halo;
  App* app = &app_;
  const qv::Vec2 rest{0, a.haloDistance};
  // The interval equals the glide time, so one movement ends as the next begins.
  haloTimer_ = app_.engine.timers().after(halo, 2000, [app, weakHalo, rest] {
    auto h = weakHalo.lock();
    if (!h || h->isRemoved()) return;
    qv::Random& random = app->engine.random();
    // Targets are measured from the resting place, not from where the halo is now, so it stays
    // within 10 units instead of drifting off.
    const qv::Vec2 to = rest + getPower(random.between(1, 360), random.between(1, 10));
    app->engine.transitions().to(h, {.x = to.x, .y = to.y, .rotation = double(random.between(-10, 10))},
                                 {.timeMs = 2000, .easing = qv::Easing::InOutQuad});
  }, qv::Timers::kForever);
}

void CharacterBody::setLookingAngleInstant(std::optional<double> angleDegrees) {
  leftEye_->setLookingAngleInstant(angleDegrees);
  rightEye_->setLookingAngleInstant(angleDegrees);
}

// Undoes hideFace and setWhite(true) together.
void CharacterBody::unlock() {
  faceRoot_->setVisible(true);
  setWhite(false);
}

void CharacterBody::hideFace() { faceRoot_->setVisible(false); }

void CharacterBody::makeSmile() { setMouth(kMouthHappy); }

// Looks sad for one second, then closes the mouth. The callback checks destroyed_ because the
// timer may hang on the mouth, whose timers destroy() does not cancel by name.
void CharacterBody::deselect() {
  setMouth(kMouthSad);
  std::weak_ptr<CharacterBody> weak = self();
  app_.engine.timers().after(mouth_ ? std::static_pointer_cast<qv::DisplayObject>(mouth_)
                                    : std::static_pointer_cast<qv::DisplayObject>(inner_),
                             1000, [weak] {
                               if (auto b = weak.lock(); b && !b->destroyed_) b->setMouth(kMouthClosed);
                             });
}

// The timer hangs on the inner group, so destroy() cancels it together with the group's other
// timers.
void CharacterBody::talk() {
  setMouth(kMouthShocked);
  std::weak_ptr<CharacterBody> weak = self();
  app_.engine.timers().after(inner_, kVoiceHoldMs, [weak] {
    if (auto b = weak.lock(); b && !b->destroyed_) b->setMouth(kMouthHappy);
  });
}

void CharacterBody::blink() {
  leftEye_->blink();
  rightEye_->blink();
}

// A micro character speaks with the "micro" theme whatever its record says. Icons have no tracking
// to close the mouth again, so talk() does it with a timer; the other modes rely on the hold time
// checked in updateTracking.
void CharacterBody::playVoice(const std::string& kind) {
  if (destroyed_) return;
  app_.voices.playSound(kind, isMicro ? "micro" : (data.voice.empty() ? "04" : data.voice));
  voiceHoldUntilMs_ = app_.engine.clock().nowMs() + kVoiceHoldMs;
  if (mode_ == Mode::Icon) {
    talk();
  } else {
    // Recording the mood as well makes the end of the hold count as a change, so updateTracking
    // then sets the mouth anew.
    mood_ = kMouthShocked;
    setMouth(kMouthShocked);
  }
}

// Speaks in about half of the calls.
void CharacterBody::positive() {
  if (app_.engine.random().between(1, 2) == 1) playVoice("positive");
}

void CharacterBody::jump() { playVoice("jump"); }

void CharacterBody::negative() { playVoice("negative"); }

void CharacterBody::dead() {
  playVoice("dead");
  deadEyes();
}

void CharacterBody::deadEyes() {
  leftEye_->dead();
  rightEye_->dead();
}

void CharacterBody::destroy() {
  if (destroyed_) return;
  // Set before anything is torn down, so that calls and callbacks arriving during the rest return
  // early.
  destroyed_ = true;
  app_.engine.audio().stop(Sounds::kStarManChannel);
  starMan = false;
  if (skimmer) {
    skimmer->removeSelf();
    skimmer.reset();
  }
  if (frameListener_) app_.engine.frameListeners().remove(frameListener_);
  frameListener_ = 0;
  if (haloTimer_) app_.engine.timers().cancel(haloTimer_);
  haloTimer_ = 0;
  if (leftEye_) leftEye_->destroy();
  if (rightEye_) rightEye_->destroy();
  // Ends pending talk timers and the micro pop before the object leaves the tree, which is the
  // last step.
  app_.engine.timers().cancelFor(inner_);
  app_.engine.transitions().cancelFor(inner_);
  removeSelf();
}

}  // namespace quorvel
