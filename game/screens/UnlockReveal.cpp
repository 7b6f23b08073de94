/*
 * Runs the reveal of one waiting character as a chain of delayed steps on the character select.
 * revealWaiting() settles which character it is, action() starts the jingle and stores the starter
 * setting, goToIcon() brings the icon into view, and unlock() lays out the icon's animation, with
 * open() and finish() as its two main points. The steps share num_, phase_, the discs, the big
 * name and the ids of the running wobble and pulse, which finish() and stop() clear. When a
 * starter had been picked at opening, finish() goes on to a character that arrived meanwhile;
 * otherwise it closes the screen. rowCompleted() is a separate celebration that takes over ending
 * the jingle.
 */
#include "game/screens/UnlockReveal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/Audio.h"
#include "engine/display/Display.h"
#include "engine/display/Text.h"
#include "game/app/App.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/Objects.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/Languages.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"
#include "game/screens/Celebrations.h"
#include "game/screens/CharacterIcon.h"
#include "game/screens/CharacterSelect.h"
#include "game/screens/SecretSplash.h"
#include "game/services/Gc.h"
#include "game/state/GameVars.h"
#include "game/state/ICloud.h"
#include "game/state/PlayerData.h"

namespace quorvel {
namespace {


// The achievement seam: reported once, remembered in the achievements store. The leaderboard
// module takes this over with its own ids.
// Once each: the leaderboard module records it in the achievements store.
void reportAchievement(App& app, const std::string& name) { app.gc.unlock(name); }

}  // namespace

UnlockReveal::UnlockReveal(App& app, CharacterSelect& screen) : app_(app), screen_(screen) {}

// Clearing the flag matters besides releasing it: a callback that has locked the token holds its
// own reference and still reads the value.
UnlockReveal::~UnlockReveal() { *alive_ = false; }

const char* UnlockReveal::phaseName(Phase p) {
  switch (p) {
    case Phase::Idle: return "idle";
    case Phase::Splash: return "splash";
    case Phase::Action: return "action";
    case Phase::Unlocking: return "unlocking";
    case Phase::Finishing: return "finishing";
    case Phase::Done: return "done";
  }
  return "?";
}

// The timer is tied to the screen's group, and the token is checked again when it fires, so a step
// does nothing after stop() or after this object is gone.
template <class F>
void UnlockReveal::after(double ms, F fn) {
  std::weak_ptr<bool> alive = alive_;
  app_.engine.timers().after(screen_.group(), ms, [alive, fn] {
    auto a = alive.lock();
    if (a && *a) fn();
  });
}

void UnlockReveal::revealWaiting() {
  auto& waiting = app_.gameVars.unlockCharacters;
  if (waiting.empty()) return;
  // One reveal at a time: a character that arrives meanwhile is revealed after this one.
  if (phase_ != Phase::Idle && phase_ != Phase::Done) return;
  // Only one name survives, for example index 2 out of {a, b, c} leaves {c}. The braces copy the
  // chosen string before the assignment replaces the vector it came from.
  if (waiting.size() > 1) {
    const int pick = app_.engine.random().between(0, static_cast<int>(waiting.size()) - 1);
    waiting = {waiting[static_cast<std::size_t>(pick)]};
  }
  name_ = waiting.front();
  num_ = app_.objects.getObjectNum(*name_);
  const CharacterRecord* record = app_.objects.record(*name_);
  secret_ = record && record->unlock.has_value();
  // A name without a record or an icon cannot be shown. The list is cleared so the next call does
  // not meet the same name again, and Done lets a later reveal start.
  if (!record || !screen_.icon(num_)) {
    app_.print("No character to reveal: " + *name_);
    waiting.clear();
    phase_ = Phase::Done;
    return;
  }
  // A secret character blocks the screen already during the splash, and action() waits for the
  // splash's callback; any other character is blocked in action() itself.
  if (secret_) {
    phase_ = Phase::Splash;
    screen_.block(true);
    std::weak_ptr<bool> alive = alive_;
    splash_ = SecretSplash::create(app_, *screen_.front(), [this, alive] {
      auto a = alive.lock();
      if (a && *a) action();
    });
  } else {
    action();
  }
}

void UnlockReveal::action() {
  phase_ = Phase::Action;
  jingle_ = app_.sounds.play("unlockJingle");
  reportAchievement(app_, "unlock");
  if (secret_) reportAchievement(app_, "unlockSecret");
  app_.playerData.settings().set("hasPickedStarter", 1);
  app_.iCloud.set("hasPickedStarter", 1);
  app_.playerData.settings().save();
  screen_.block(true);
  // A copy of the names waiting now. If the list is {a} here and b joins at 1200 ms, the release
  // step at 3000 ms removes a and keeps b. finish() comes at 6000 ms at the earliest, so its check
  // for further characters no longer finds the one just revealed.
  const std::vector<std::string> revealed = app_.gameVars.unlockCharacters;
  after(kGoToIconMs, [this] { goToIcon(); });
  after(kReleaseMs, [this, revealed] {
    // Without a starter at opening the blocker stays up until finish() closes the screen.
    if (screen_.starterPickedAtOpening()) screen_.block(false);
    screen_.updateCheckBoxes();
    // The list empties of what this reveal found; a gesture's character queued since waits.
    auto& waiting = app_.gameVars.unlockCharacters;
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                 [&](const std::string& n) {
                                   return std::find(revealed.begin(), revealed.end(), n) != revealed.end();
                                 }),
                  waiting.end());
  });
}

void UnlockReveal::goToIcon() {
  SelectIcon* icon = screen_.icon(num_);
  if (!icon) return;
  if (icon->page != screen_.page()) screen_.showPage(icon->page, false);
  // icon->row counts from 1, the rows vector from 0.
  const double rowY = screen_.rows()[static_cast<std::size_t>(icon->row - 1)].group->y();
  const double onScreen = screen_.list()->y() + rowY;
  // The row's y is relative to the list, so the list's own scroll position is added first. With H
  // = 480 the visible band is 180 to 380: a list at -200 and a row at 300 give 100, so the list
  // scrolls and the animation starts 500 ms later.
  if (onScreen >= kVisibleTop && onScreen <= app_.env.H - kVisibleBottomGap) {
    unlock(num_);
  } else {
    screen_.setScrollTarget(CharacterSelect::rowFocus(rowY));
    const int num = num_;
    after(kScrollWaitMs, [this, num] { unlock(num); });
  }
}

void UnlockReveal::wobble(const std::shared_ptr<qv::DisplayObject>& body, int legs, double legMs,
                          double amplitude, double startDeg) {
  // `legs` legs alternating between +amplitude and -amplitude (starting on startDeg's side),
  // then back to 0. A new wobble replaces the running one.
  auto targets = std::make_shared<std::vector<double>>();
  // Only the sign of startDeg counts; the size of the swing comes from amplitude. Four legs of 15
  // starting at 15 give the targets 15, -15, 15, -15, 0, which is five tweens, or 625 ms at 125 ms
  // each.
  double sign = startDeg >= 0 ? 1 : -1;
  for (int i = 0; i < legs; ++i, sign = -sign) targets->push_back(sign * amplitude);
  targets->push_back(0);
  if (wobble_) app_.engine.transitions().cancel(wobble_);
  wobble_ = 0;
  wobbleChain_ = std::make_shared<std::function<void(std::size_t)>>();
  // The function refers to itself through a weak pointer, since a strong one would keep it alive
  // for ever. Once wobbleChain_ is reset or replaced, a finished leg finds nothing to call and the
  // old wobble ends there.
  std::weak_ptr<std::function<void(std::size_t)>> chain = wobbleChain_;
  std::weak_ptr<qv::DisplayObject> weak = body;
  *wobbleChain_ = [this, weak, chain, targets, legMs](std::size_t i) {
    auto b = weak.lock();
    if (!b || i >= targets->size()) {
      wobble_ = 0;
      return;
    }
    wobble_ = app_.engine.transitions().to(
        b, {.rotation = (*targets)[i]},
        {.timeMs = legMs, .easing = qv::Easing::InOutQuad, .onComplete = [chain, i] {
           // The locked pointer keeps the function alive while it runs the next leg.
           if (auto next = chain.lock()) (*next)(i + 1);
         }});
  };
  (*wobbleChain_)(0);
}

// Starts the icon's timetable; the delays below all count from this call, not from one another.
// The later steps that take num look the icon up again, because it may have gone by then.
void UnlockReveal::unlock(int num) {
  SelectIcon* icon = screen_.icon(num);
  if (!icon || !icon->character()) return;
  phase_ = Phase::Unlocking;
  std::shared_ptr<qv::DisplayObject> body = icon->icon->character();
  const auto& row = screen_.rows()[static_cast<std::size_t>(icon->row - 1)].group;
  row->toFront();
  icon->icon->toFront();
  if (screen_.marker()) screen_.marker()->toFront();
  row->toFront();

  // 0 ms.
  wobble(body, 4, kWobbleLegMs, 15, 15);
  app_.sounds.play("windowClean01");
  // The outer columns get more room: column 4 moves the list 75 to the left of its page position,
  // column 1 moves it 75 to the right. finish() slides it back.
  if (icon->col == 4 || icon->col == 1)
    screen_.slideList(screen_.pageX(icon->page) + (icon->col == 4 ? -kListNudge : kListNudge), 550);
  discs_.clear();
  // Discs A, B and C, hidden for now. Each goes in at index 0, ahead of the one before. open()
  // shows A and B, and the pulse shows C, so the order in this list must match the indices used
  // there.
  for (const auto& [scale, alpha] : {std::pair{0.75, 1.0}, std::pair{1.0, 1.0}, std::pair{3.15, 0.5}}) {
    auto disc = app_.spriteManager.getSprite("eyeBig");
    disc->name = "revealDisc";
    disc->setPosition(0, 20);
    disc->setScale(scale);
    disc->setAlpha(alpha);
    disc->setVisible(false);
    icon->icon->insert(0, disc);
    discs_.push_back(disc);
  }

  after(kSecondWobbleMs, [this, body] {
    wobble(body, 4, kWobbleLegMs, 15, 15);
    app_.sounds.play("windowClean02");
  });
  after(kCreakMs, [this, body] {
    const int creak = app_.sounds.play("balloonCreak");
    // The creak is cut after 1000 ms, at 2500 ms of the timetable, just when open() runs. A
    // channel of 0 means there is nothing to stop.
    if (creak) after(1000, [this, creak] { app_.engine.audio().stop(creak); });
    app_.engine.transitions().to(body, {.xScale = 1.0, .yScale = 1.0},
                                 {.timeMs = 1000, .easing = qv::Easing::InOutQuad});
    // The lean replaces the wobble's last leg; the long wobble takes over from it.
    if (wobble_) app_.engine.transitions().cancel(wobble_);
    // Without its chain the interrupted wobble cannot start another leg on top of the lean.
    wobbleChain_.reset();
    // The lean's id goes into wobble_ so that the long wobble, starting at 2000 ms, cancels it
    // halfway through its 1000 ms.
    wobble_ = app_.engine.transitions().to(body, {.rotation = 20.0},
                                           {.timeMs = 1000, .easing = qv::Easing::InOutQuad});
  });
  // Twenty legs and the return would take 21 * 375 = 7875 ms, but finish() cancels the wobble
  // after 3000 ms, so it swings right up to the end.
  after(kLongWobbleMs, [this, body] { wobble(body, kLongWobbleLegs, kLongWobbleLegMs, 15, 15); });
  after(kOpenMs, [this, num] { open(num); });
  after(kOpenMs + 125, [this] {
    if (discs_.size() < 3) return;
    pulsing_ = true;
    auto c = discs_[2];
    auto beat = [this, c] {
      if (!pulsing_) return;
      c->setVisible(true);
      c->setScale(3);
      app_.engine.transitions().to(c, {.xScale = 2.0, .yScale = 2.0}, {.timeMs = 1000});
    };
    // The timer first fires after 1000 ms, so the first beat is called by hand. Each beat sets C
    // to scale 3 and shrinks it to 2 until cancelIconWork() ends the repetition.
    beat();
    pulse_ = app_.engine.timers().after(c, 1000, beat, qv::Timers::kForever);
  });
  after(kNameMs, [this, num] {
    SelectIcon* i = screen_.icon(num);
    if (!i || !i->character()) return;
    CharacterBody* b = i->character();
    b->negative();
    b->talk();
    b->setLookingAngleInstant();
    qv::TextOptions t;
    t.text = app_.languages.get(i->icon->characterName());
    t.font = app_.env.font.reserve;
    t.fontSize = 22;
    t.width = 120;
    t.align = qv::TextAlign::Center;
    t.color = app_.colorSchemes.get("text");
    bigName_ = app_.engine.display().newText(t);
    bigName_->name = "revealName";
    bigName_->setPosition(0, 80);
    bigName_->setAlpha(0.01);
    i->icon->insert(bigName_);
    app_.engine.transitions().to(bigName_, {.alpha = 1.0}, {.timeMs = 125});
  });
  after(kFinishMs, [this, num] { finish(num); });
}

void UnlockReveal::open(int num) {
  SelectIcon* icon = screen_.icon(num);
  if (!icon || !icon->character()) return;
  auto& tr = app_.engine.transitions();
  auto& random = app_.engine.random();
  if (discs_.size() >= 3) {
    auto a = discs_[0], b = discs_[1];
    a->setVisible(true);
    b->setVisible(true);
    tr.to(b, {.xScale = 10.0, .yScale = 10.0, .alpha = 0.01}, {.timeMs = 300});
    std::weak_ptr<qv::DisplayObject> weakA = a;
    App* app = &app_;
    // A shoots from 0.75 to 4.3 in 125 ms, then settles at 2.2. The callback holds the disc weakly
    // and captures the app instead of this, so it needs neither the disc nor the reveal to be
    // still there.
    tr.to(a, {.xScale = 4.3, .yScale = 4.3}, {.timeMs = 125, .onComplete = [app, weakA] {
      if (auto d = weakA.lock())
        app->engine.transitions().to(d, {.xScale = 2.2, .yScale = 2.2},
                                     {.timeMs = 800, .easing = qv::Easing::InOutQuad});
    }});
  }
  // Sparkles around the icon, in the list beside it.
  const auto& row = screen_.rows()[static_cast<std::size_t>(icon->row - 1)].group;
  // The row's and the icon's offsets added up give a point in the list's coordinates, where the
  // sparkles are inserted: a row at (0, 300) with an icon at (60, 10) gives (60, 310).
  const qv::Vec2 at{row->x() + icon->icon->x(), row->y() + icon->icon->y()};
  std::weak_ptr<bool> alive = alive_;
  // This timer repeats, which after() does not offer, so the token check is written out here.
  app_.engine.timers().after(screen_.group(), kRevealSparkleMs, [this, alive, at] {
    auto a = alive.lock();
    if (a && *a) Sparkle::emit(app_, *screen_.list(), at, {40, 80, 2, 75});
  }, kRevealSparkles);

  CharacterBody* body = icon->character();
  std::shared_ptr<qv::DisplayObject> bodyPtr = icon->icon->character();
  body->unlock();
  body->makeSmile();
  body->setAlpha(0.01);
  tr.to(bodyPtr, {.alpha = 1.0}, {.timeMs = 250});
  app_.sounds.play("pop0" + std::to_string(random.between(1, 3)));
  celebrationFlash(app_, *screen_.front());
  burst(num);
  // The character is recorded at the opening, not only in finish(), so a screen closed during the
  // last 2500 ms does not lose it.
  app_.playerData.unlockCharacter(icon->icon->characterName());
  icon->unlocked = true;
  screen_.refreshUnlockedCount(true);
  tr.to(bodyPtr, {.xScale = 2.0, .yScale = 2.0}, {.timeMs = 125, .easing = qv::Easing::InOutQuad});
  // The jump to 2.0 ends after 125 ms; this shrink starts at 250 ms and ends at 1750 ms, before
  // finish() takes the body over.
  tr.to(bodyPtr, {.xScale = 1.5, .yScale = 1.5},
        {.delayMs = 250, .timeMs = 1500, .easing = qv::Easing::InOutQuad});
}

void UnlockReveal::burst(int num) {
  SelectIcon* icon = screen_.icon(num);
  if (!icon) return;
  auto& random = app_.engine.random();
  // Taken in content coordinates because the particles go into the front layer, not into the icon.
  const qv::Vec2 at = icon->icon->localToContent({0, 0});
  const qv::Color text = app_.colorSchemes.get("text");
  const qv::Color juice = icon->character() ? icon->character()->data.blood1 : text;
  for (int i = 1; i <= kBurstParticles; ++i) {
    // Thirty particles at steps of 12 degrees make a full circle. Each starts 50 to 350 from the
    // icon and flies 1000 further along its own angle, so one at 200 ends at 1200.
    const double angle = 12.0 * i * std::numbers::pi / 180.0;
    const double d = random.between(50, 350);
    auto p = app_.spriteManager.getSprite("particle");
    p->name = "revealParticle";
    p->setPosition(at.x + std::cos(angle) * d, at.y + std::sin(angle) * d);
    const double turn = random.between(1, 360);
    p->setRotation(turn);
    if (random.between(1, 2) == 1) {
      p->setTint(text);
      p->setAlpha(0.2);
    } else {
      p->setTint(juice);
    }
    if (random.between(1, 2) == 1) p->setScale(0.5);
    screen_.front()->insert(p);
    const double far = d + 1000;
    std::weak_ptr<qv::DisplayObject> weak = p;
    app_.engine.transitions().to(
        p, {.x = at.x + std::cos(angle) * far, .y = at.y + std::sin(angle) * far, .rotation = turn + 360},
        {.timeMs = random.between(3500, 10000) * 1.8, .onComplete = [weak] {
           if (auto q = weak.lock()) q->removeSelf();
         }});
  }
}

// Stops the open-ended icon work, the pulse and the wobble. Clearing the ids and the chain makes a
// second call harmless.
void UnlockReveal::cancelIconWork() {
  pulsing_ = false;
  if (pulse_) app_.engine.timers().cancel(pulse_);
  pulse_ = 0;
  if (wobble_) app_.engine.transitions().cancel(wobble_);
  wobble_ = 0;
  wobbleChain_.reset();
}

void UnlockReveal::finish(int num) {
  phase_ = Phase::Finishing;
  SelectIcon* icon = screen_.icon(num);
  // 1-2.
  screen_.slideList(screen_.pageX(screen_.page()), kSlideBackMs);
  // This must come before the settling tween below, or a wobble leg would go on turning the body
  // while it returns to rotation 0.
  cancelIconWork();
  if (!icon || !icon->character() || icon->icon->destroyed()) {
    phase_ = Phase::Done;
    return;
  }
  auto& tr = app_.engine.transitions();
  std::shared_ptr<qv::DisplayObject> body = icon->icon->character();
  tr.cancelFor(body);
  // 3.
  body->setScale(body->xScale() * 1.25, body->yScale() * 1.25);
  // The update in action() ran before open() marked the icon unlocked, so this is the reveal's
  // first direct call afterwards. When it reports a completed row, ending the jingle and
  // restarting the music are left to rowCompleted().
  const bool rowDone = screen_.updateCheckBoxes();
  // 4.
  tr.to(body, {.xScale = CharacterIcon::kBodyScale, .yScale = CharacterIcon::kBodyScale, .rotation = 0.0},
        {.timeMs = kSettleMs});
  // The closing step keeps its own references, so discs_ is free for the next reveal while these
  // three are still shrinking.
  auto discs = discs_;
  discs_.clear();
  for (auto& d : discs) {
    tr.cancelFor(d);
    tr.to(d, {.xScale = 0.1, .yScale = 0.1}, {.timeMs = kSettleMs});
  }
  after(kSettleMs, [this, discs, rowDone] {
    if (!rowDone) stopJingle();
    for (auto& d : discs) d->removeSelf();
  });
  // 5.
  if (bigName_) bigName_->removeSelf();
  bigName_.reset();
  if (auto& small = icon->icon->nameText()) small->setText(app_.languages.get(icon->icon->characterName()));
  // 6.
  app_.playerData.unlockCharacter(icon->icon->characterName());
  icon->unlocked = true;
  screen_.selectIcon(num);
  // 7.
  const bool starter = screen_.starterPickedAtOpening();
  after(kSelectMs, [this, num, starter, rowDone] {
    if (starter && !rowDone && app_.env.gameSettings.audio) app_.sounds.playMusic();
    screen_.setRandom(false);
    screen_.moveMarkerTo(num);
    // Done has to be set before revealWaiting() below, which returns at once in any phase other
    // than Idle or Done.
    phase_ = Phase::Done;
    if (!starter) {
      after(kStarterCloseMs, [this] {
        stopJingle();
        screen_.destroy();  // last: without a starter at opening the close reloads the game
      });
      return;
    }
    // A gesture's character that arrived during this reveal comes next.
    if (!app_.gameVars.unlockCharacters.empty()) revealWaiting();
  });
}

void UnlockReveal::rowCompleted(const SelectRow& row) {
  celebrating_ = true;
  for (int num : row.nums) {
    SelectIcon* icon = screen_.icon(num);
    if (!icon) continue;
    const int col = icon->col;
    // Icons pop from left to right: column 1 after 250 ms with unlock01, column 4 after 1000 ms
    // with unlock04. The closing sound unlock05 follows at 2000 ms.
    after(kRowPopStepMs * col, [this, num, col] {
      if (SelectIcon* i = screen_.icon(num)) i->icon->scalePop();
      app_.sounds.play("unlock0" + std::to_string(col));
    });
  }
  Fireworks::create(app_, nullptr, true);
  for (int k = 1; k <= kRowExtraFireworks; ++k)
    after(kRowFireworkStepMs * k, [this] { Fireworks::create(app_, nullptr, false); });
  after(kRowCelebrationMs, [this] {
    screen_.updateCheckBoxes(true);
    app_.sounds.play("unlock05");
    if (app_.env.gameSettings.audio) app_.sounds.playMusic();
    stopJingle();
    celebrating_ = false;
  });
}

void UnlockReveal::stopJingle() {
  if (jingle_) app_.engine.audio().stop(jingle_);
  jingle_ = 0;
}

// The pulse and the wobble legs do not read the token, so they are cancelled by hand first.
// Nothing sets the token back to true: after this call later steps do nothing, and a second call
// returns at once.
void UnlockReveal::stop() {
  if (!*alive_) return;
  cancelIconWork();
  stopJingle();
  *alive_ = false;
}

}  // namespace quorvel
