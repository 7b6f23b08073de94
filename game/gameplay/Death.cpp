/*
 * Runs the loss of a character as a chain of timers and transitions. killObject() swaps the living
 * body for a lifeless copy through deathSequence(), which also decides whether the continue panel
 * or the game-over step comes next. The panel's Yes leads to grantContinue(), which re-arms the
 * once-a-life flags, and its No to gameOverStep(), whose panel ends in the reload scene. Delayed
 * work holds a weak reference to alive_ and does nothing once destroy() has replaced that token.
 * The music, bonus and snapshot methods are called separately and share only flags and counters
 * with this chain.
 */
#include "game/gameplay/Death.h"

#include "engine/audio/Audio.h"
#include "engine/display/Display.h"
#include "engine/display/Group.h"
#include "engine/display/RectShape.h"
#include "engine/display/Text.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Analytics.h"
#include "game/app/App.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/DeathScoreSign.h"
#include "game/characters/Objects.h"
#include "game/gameplay/Gameplay.h"
#include "game/gameplay/HitEffects.h"
#include "game/gameplay/LaunchControl.h"
#include "game/gameplay/Score.h"
#include "game/hazards/Flies.h"
#include "game/hazards/Sequences.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/Helpers.h"
#include "game/presentation/Languages.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"
#include "game/screens/Button.h"
#include "game/screens/GameOver.h"
#include "game/services/KestrowAnalytics.h"
#include "game/state/GameSettings.h"
#include "game/state/GameVars.h"
#include "game/state/PlayerData.h"

namespace quorvel {

Death::Death(App& app, Gameplay& scene) : app_(app), scene_(scene) {}

Death::~Death() { destroy(); }

// Can run twice, by an explicit teardown and again from the destructor, because each pointer is
// tested and then reset.
void Death::destroy() {
  alive_ = std::make_shared<bool>(true);  // pending work of this creation finds it gone
  if (deadCopy_) deadCopy_->destroy();
  deadCopy_.reset();
  if (continuePanel_) continuePanel_->removeSelf();
  continuePanel_.reset();
  if (captureGroup_) captureGroup_->removeSelf();
  captureGroup_.reset();
  tremor_ = false;
}

void Death::after(double ms, std::function<void()> fn) {
  // The timer queue gets only a weak reference, so a callback due after destroy() finds the token
  // expired and never touches this object.
  std::weak_ptr<bool> alive = alive_;
  app_.engine.timers().after(ms, [alive, fn = std::move(fn)] {
    if (alive.lock()) fn();
  });
}

void Death::analytics(const std::string& action, const std::string& label, double value) {
  app_.kestrowanalytics.userAction(action, label, value);
}

// --- harmful contacts ---

void Death::musicStop() {
  // Only grantContinue() sets this flag again, so further contacts in the same life skip the pause
  // and just play the sting.
  if (musicStoppable_) {
    musicStoppable_ = false;
    app_.engine.audio().pause(Sounds::kMusicChannel);
  }
  app_.sounds.play("musicStop0" + std::to_string(app_.engine.random().between(1, 6)));
}

void Death::deathBonus() {
  GameVars& vars = app_.gameVars;
  const double now = app_.engine.clock().nowMs();
  // Returning here leaves lastBonusMs_ alone, so the gap runs from the last counted contact. With
  // contacts at 0, 500 and 700 ms, the first is counted but earns nothing, the second is ignored,
  // and the third, 700 ms after the first, earns 10 points. The starting value of -999 lets even a
  // contact at 0 ms count.
  if (vars.deathPoints >= kMaxDeathPoints || now - lastBonusMs_ <= kBonusGapMs) return;
  ++bonusCounter_;
  // The very first harmful contact of a creation earns nothing.
  if (bonusCounter_ > 1) {
    const CharacterBody* c = scene_.character();
    DeathScoreOptions o;
    o.score = kBonusPoints;
    o.x = app_.env.C.x;
    o.y = c ? c->y() : app_.env.C.y;
    auto sign = DeathScoreSign::create(app_, o, scene_.layers().gui.get());
    vars.deathPoints += kBonusPoints;
    vars.score += kBonusPoints;
    // Held weakly because the sign may already have been removed by the time the hit-stop ends.
    std::weak_ptr<qv::DisplayObject> weak = sign;
    if (LaunchControl* lc = scene_.launchControl()) {
      lc->hitStop(kBonusHitStopMs, [weak] {
        if (auto s = weak.lock()) s->removeSelf();
      });
    } else if (sign) {
      // With no launch control there is no hit-stop whose end could take the sign away, so it goes
      // at once.
      sign->removeSelf();
    }
  }
  lastBonusMs_ = now;
}

void Death::takeSnapshot(double delayMs) {
  after(delayMs, [this] {
    // The flag is tested when the delay ends, not when the snapshot is asked for, so of several
    // pending requests the first to come due wins. It is set before the capture, so a capture that
    // yields no image also uses up this life's snapshot.
    if (snapshotTaken_) return;
    snapshotTaken_ = true;
    auto image = app_.engine.display().captureScreen();
    if (!image) return;
    const Env& env = app_.env;
    // The capture stands at the screen's centre; inside the group the picture, its card and
    // its frame all stand at the group's own centre, the card and frame sized round the picture.
    const qv::Rect box = image->localBounds();
    // A capture of 320 by 480 gives a picture of 160 by 240, a card of 175 by 255 and a frame of
    // 179 by 259.
    const double pw = box.w * kSnapshotScale, ph = box.h * kSnapshotScale;
    const double w = pw + 2 * kSnapshotCardMargin, h = ph + 2 * kSnapshotCardMargin;
    auto group = std::make_shared<qv::Group>();
    group->name = "captureGroup";
    group->setPosition(env.C.x, env.C.y);
    auto frame = qv::newRect(w + 2 * kSnapshotFrameWidth, h + 2 * kSnapshotFrameWidth);
    frame->setTint(app_.colorSchemes.get("text"));
    auto white = qv::newRect(w, h);
    white->setTint(1.f, 1.f, 1.f, 1.f);
    image->setPosition(0, 0);
    image->setScale(kSnapshotScale);
    group->insert(frame);
    group->insert(white);
    group->insert(image);
    group->setVisible(false);
    if (captureGroup_) captureGroup_->removeSelf();
    captureGroup_ = group;
    scene_.layers().gui->insert(group);
  });
}

void Death::musicReturn() {
  // Set only by grantContinue() and cleared here, so later taps in the same life leave the music
  // alone.
  if (!musicToReturn_) return;
  musicToReturn_ = false;
  app_.engine.audio().fadeTo(Sounds::kMusicChannel, kMusicReturnFadeMs, 1.0);
  app_.sounds.resumeMusic();
}

void Death::stopTremor() {
  tremor_ = false;
  // An odd number of frames leaves the playfield offset: put it back at rest.
  scene_.layers().effects().endTremor();
}

void Death::frameUpdate() {
  if (tremor_) scene_.layers().effects().frameShake();
}

// --- the death ---

void Death::killObject() {
  CharacterBody* c = scene_.character();
  if (!c) return;
  // This shared pointer keeps the body's memory valid to the end of the function, through
  // destroy() and whatever characterDied() lets go of.
  std::shared_ptr<CharacterBody> body = std::static_pointer_cast<CharacterBody>(c->shared_from_this());
  qv::Random& random = app_.engine.random();
  HitEffects& fx = scene_.layers().effects();

  // 1. The back key does nothing until a panel installs its own.
  app_.env.backButtonFunction = nullptr;
  // Copied now, because the particle burst below needs the place after dead() has run on the body.
  const qv::Vec2 at = body->position();
  // 2.
  deathSequence(at, body->rotation(), body->burned);
  // 3. Forty lower splats: two every 10 ms, twenty times.
  std::weak_ptr<bool> alive = alive_;
  // This timer repeats, which after() does not offer, so it checks the token itself.
  app_.engine.timers().after(10, [this, alive] {
    if (!alive.lock()) return;
    scene_.layers().effects().juiceSplat(std::nullopt, 1.0, false);
    scene_.layers().effects().juiceSplat(std::nullopt, 1.0, false);
  }, kSplatRounds);
  // 4. The body goes; the dead copy has taken its place.
  body->dead();
  fx.particleBurst(at);
  body->destroy();
  scene_.characterDied();
  // 5.
  app_.sounds.play("shred0" + std::to_string(random.between(1, 2)));
  fx.shake();
}

// Starts everything and returns at once. Counted from the death, the copy reaches the centre at 50
// ms, the game-over step comes at 1000 ms or the continue panel at 2000 ms, and the flies arrive
// at 2000 ms.
void Death::deathSequence(qv::Vec2 at, double rotation, bool burned) {
  GameVars& vars = app_.gameVars;
  qv::Random& random = app_.engine.random();
  const Env& env = app_.env;
  auto& settings = app_.playerData.settings();

  // 1.
  settings.increment("totalMulps");
  // Read after the increment, so the reported total includes this death.
  analytics("Total Deaths", "Deaths", settings.getNumber("totalMulps"));
  analytics("Player skill", "Skill level", vars.playerSkill);
  // 2.
  tremor_ = true;
  // 3. The lifeless copy drops into the mulper.
  CharacterOptions o;
  o.corpse = true;
  o.layers = &scene_.layers();
  // After a continue, the copy from the previous death may still be held here.
  if (deadCopy_) deadCopy_->destroy();
  deadCopy_ = CharacterBody::createObject(app_, scene_.characterName(), o);
  deadCopy_->name = "deadCopy";
  if (burned && deadCopy_->body)
    deadCopy_->body->setTint(CharacterBody::kCharredR, CharacterBody::kCharredG, CharacterBody::kCharredB);
  deadCopy_->setPosition(at.x, at.y);
  deadCopy_->setRotation(rotation);
  scene_.layers().gameplay->insert(deadCopy_);
  // The callbacks below hold the copy weakly; deadCopy_ is what keeps it alive.
  std::weak_ptr<CharacterBody> copy = deadCopy_;
  auto& tr = app_.engine.transitions();
  tr.to(deadCopy_, {.x = env.C.x, .y = env.H - 50, .rotation = static_cast<double>(random.between(-30, 30))},
        {.timeMs = 50, .onComplete = [this, copy] {
           auto c = copy.lock();
           if (!c || c->isRemoved()) return;
           // The second leg carries the copy 100 units past the bottom of the screen, where it is
           // destroyed.
           app_.engine.transitions().to(c, {.y = app_.env.H + 100},
                                        {.timeMs = 2000, .easing = qv::Easing::InExpo, .onComplete = [copy] {
                                           if (auto d = copy.lock()) d->destroy();
                                         }});
         }});
  // 4. The sequence chain stops.
  vars.gameActive = false;
  // 5-6.
  continueEligible_ = eligibleForContinue();
  // Eligibility is stored even when the offer has been used up, so continueEligible() can be true
  // although the game-over step follows.
  if (continueEligible_ && continuesShown_ == 0) {
    after(kContinuePanelMs, [this] {
      stopTremor();
      showContinuePanel();
    });
  } else {
    after(kGameOverMs, [this] { gameOverStep(); });
  }
  // 7. The remains lose their face and their eyes.
  after(kFliesMs, [this, copy] {
    auto c = copy.lock();
    // deadCopy_ still points at the copy after its destroy(), so a successful lock() alone does
    // not prove it is usable. The fall ends at about 50 + 2000 = 2050 ms, just after this work is
    // due.
    if (!c || c->isRemoved() || c->destroyed()) return;
    if (FlyModule* flies = scene_.flies()) flies->makeFlies(kFlies);
    stopTremor();
    c->hideFace();
    scene_.layers().effects().eyePop({c->x(), c->y() - 90}, -1);
    scene_.layers().effects().eyePop({c->x(), c->y() - 90}, 1);
  });
  // 8. Juice keeps bursting from the remains as they fall.
  std::weak_ptr<bool> alive = alive_;
  app_.engine.timers().after(kCopyBurstEveryMs, [this, alive, copy] {
    auto c = copy.lock();
    if (!alive.lock() || !c || c->isRemoved() || c->destroyed()) return;
    scene_.layers().effects().particleBurst(c->position());
  }, kCopyBursts);
}

bool Death::eligibleForContinue() const {
  const GameSettings& gs = app_.gameSettings;
  const double score = static_cast<double>(app_.gameVars.score);
  // Capping the daily best keeps one very high score from putting the offer out of reach. If
  // continueScoreMax were 100 and extraLifeHighScoreAmount 0.5, a best of 300 would count as 100
  // and a score of 50 would meet that condition; the run must also be at least the third and the
  // score reach canShowExtraLifeAt.
  const double best = clamp(static_cast<double>(scene_.dailyHighScore()), 0, gs.number("continueScoreMax"));
  return scene_.runNumber() > 2 && score >= gs.number("canShowExtraLifeAt") &&
         score >= best * gs.number("extraLifeHighScoreAmount");
}

// --- the continue ---

void Death::showContinuePanel() {
  const Env& env = app_.env;
  // Counted when shown, not when accepted, so either answer uses up the single offer.
  ++continuesShown_;
  scene_.setState(RunState::ContinueOffered);
  auto panel = std::make_shared<qv::Group>();
  panel->name = "continue";
  // Swallows every touch, so nothing under the panel reacts.
  auto blocker = qv::newRect(env.W, env.H2);
  blocker->name = "continueBlocker";
  blocker->setPosition(env.C.x, env.C.y);
  blocker->setVisible(false);
  // The blocker is invisible, so it has to be marked as touchable explicitly.
  blocker->hitTestable = true;
  blocker->setTouchHandler([](qv::TouchEvent&) { return true; });
  panel->insert(blocker);
  analytics("Offered continue", "Score", static_cast<double>(app_.gameVars.score));

  auto box = app_.spriteManager.getSprite("textContainer");
  box->setPosition(env.C.x, env.C.y);
  panel->insert(box);
  qv::TextOptions t;
  t.text = app_.languages.get("KEEP GOING?");
  t.font = env.font.bold;
  t.fontSize = 24;
  auto text = qv::newText(std::move(t), app_.engine.display().fontsPtr());
  text->setTint(app_.colorSchemes.get("text"));
  text->setPosition(env.C.x, env.C.y);
  panel->insert(text);

  std::weak_ptr<bool> alive = alive_;
  ButtonOptions yesOptions;
  yesOptions.frameUp = "buttonYesUp";
  yesOptions.frameDown = "buttonYesDown";
  yesOptions.onRelease = [this, alive] {
    if (!alive.lock()) return;
    analytics("Continued", "Score", static_cast<double>(app_.gameVars.score));
    removeContinuePanel();
    grantContinue();
  };
  auto yes = Button::create(app_, std::move(yesOptions));
  yes->name = "buttonYes";
  // Below the box, clear of its edge, whatever the box's size.
  const double below = env.C.y + box->localBounds().h / 2 + kPanelButtonGap;
  // For a box 100 units high the button centres lie 50 + 40 = 90 units below the screen's centre.
  yes->setPosition(env.C.x + kPanelButtonOffset, below);
  panel->insert(yes);
  ButtonOptions noOptions;
  noOptions.frameUp = "buttonNoUp";
  noOptions.frameDown = "buttonNoDown";
  noOptions.onRelease = [this, alive] {
    if (!alive.lock()) return;
    analytics("Cancelled continue", "Score", static_cast<double>(app_.gameVars.score));
    gameOverStep();
    removeContinuePanel();
  };
  auto no = Button::create(app_, std::move(noOptions));
  no->name = "buttonNo";
  no->setPosition(env.C.x - kPanelButtonOffset, below);
  panel->insert(no);

  scene_.layers().gui->insert(panel);
  continuePanel_ = panel;
  app_.screenOpened("continue", panel);
}

void Death::removeContinuePanel() {
  // Removed after the button's own release work has finished with it.
  auto panel = continuePanel_;
  // Cleared at once, so continuePanel() reports no panel while the lambda below keeps the group
  // alive until the timer fires.
  continuePanel_.reset();
  if (panel) after(0, [panel] { panel->removeSelf(); });
}

// Re-arms what belongs to one life: the snapshot and both music flags. continuesShown_ and
// bonusCounter_ carry over, so the next death goes straight to the game-over step and its first
// harmful contact can already earn a bonus.
void Death::grantContinue() {
  // 1. The snapshot may be taken again in the new life.
  if (captureGroup_) captureGroup_->removeSelf();
  captureGroup_.reset();
  snapshotTaken_ = false;
  // 2. The patterns start again up to ten earlier.
  app_.sequences.stepBack();
  // 3.
  app_.sounds.canPlayVocals = true;
  musicStoppable_ = true;
  musicToReturn_ = true;
  // 4.
  after(kContinuePlaceMs, [this] { scene_.placeContinued(); });
  // 5.
  scene_.layers().clearSplodges();
}

// Reached from the timer in deathSequence() or from the panel's No button.
void Death::gameOverStep() {
  scene_.setState(RunState::GameOver);
  // 1.
  if (Score* score = scene_.score()) score->hide();
  // 2.
  app_.objects.checkUnlocks("firstDeath");
  if (app_.gameVars.score >= 10) app_.objects.checkUnlocks("score10");
  // 3. The game-over panel; leaving it enters "reload".
  GameOver* panel = scene_.gameOver();
  // Without a panel there is nothing for the player to leave, so the reload starts directly.
  if (!panel) {
    scene_.enterReloadScene();
    return;
  }
  // The callback captures the app rather than this object, so it does not depend on this Death
  // still existing when the panel is left.
  App& app = app_;
  scene_.layers().gui->insert(panel->create([&app] {
    app.engine.scenes().removeHidden();
    app.engine.scenes().gotoScene("reload");
  }));
}

}  // namespace quorvel
