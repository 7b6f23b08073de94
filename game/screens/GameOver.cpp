/*
 * Runs the panel at the end of a game, from booking the score to handing control back for a
 * reload. create() books the run, starts the curtain and schedules build(), which makes the parts
 * and reveals them one after another on a running clock. The three medal rows then count in turn,
 * each started by the one before, and the last brings in the buttons. booking_ carries the run's
 * results to the views and rows. Delayed work goes through after(), which the alive_ flag silences
 * once destroy() has run; close() calls destroy() first and the owner's callback last.
 */
#include "game/screens/GameOver.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/display/CircleShape.h"
#include "engine/display/Display.h"
#include "engine/display/RectShape.h"
#include "engine/display/Sprite.h"
#include "engine/display/Text.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Analytics.h"
#include "engine/storage/KeyValueStore.h"
#include "game/app/App.h"
#include "game/characters/Face.h"
#include "game/gameplay/HitEffects.h"
#include "game/gameplay/Layers.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/Languages.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"
#include "game/screens/Button.h"
#include "game/screens/HighScoreScale.h"
#include "game/screens/LetteredArt.h"
#include "game/screens/Medals.h"
#include "game/screens/ScoreBoard.h"
#include "game/screens/Tips.h"
#include "game/services/KestrowAnalytics.h"
#include "game/services/ShareGroup.h"
#include "game/state/GameSettings.h"
#include "game/state/GameVars.h"
#include "game/state/PlayerData.h"

namespace quorvel {

namespace {

// Where the parts sit, from the top of the panel (content units).
constexpr double kSwitchY = 22, kSwitchLineX = 120;
constexpr double kScoreY = 66, kBestY = 98, kScaleY = 100;
constexpr double kHeadingY = 182;
// The three rows land at 232, 295 and 358 below the top of the panel.
constexpr double kFirstRowY = 232, kRowGap = 63;
constexpr double kHintY = 412;
// The unlock message stands just under the last row: at the hint's place the face button,
// which comes with it, covered its lower half.
constexpr double kUnlockTextY = 398;
// A plate behind the panel's words keeps them legible over a curtain of any juice colour.
constexpr double kPlateTop = 0, kPlateFoot = 430, kPlateSide = 8;
constexpr double kPlateAlpha = 0.8;
constexpr double kSideButtonX = 100, kSideButtonY = 455;

// The colours the lettered art is drawn in: ink, white, the medals' faces, the unlock green.
constexpr qv::Color kInk{0x38 / 255.f, 0x35 / 255.f, 0x30 / 255.f, 1.f};
constexpr qv::Color kWhite{1.f, 1.f, 1.f, 1.f};
constexpr qv::Color kBronze{0xD9 / 255.f, 0x8A / 255.f, 0x4E / 255.f, 1.f};
constexpr qv::Color kGold{0xFF / 255.f, 0xD4 / 255.f, 0x47 / 255.f, 1.f};
constexpr qv::Color kPlatinum{0xC9 / 255.f, 0xF0 / 255.f, 0xF2 / 255.f, 1.f};
constexpr qv::Color kUnlockGreen{0x7D / 255.f, 0xC2 / 255.f, 0x42 / 255.f, 1.f};

// The Today / All time switch: a pill 150 x 36 whose halves are centred 36 units either side;
// the chosen half is blue with white words, the other cream with ink words.
std::shared_ptr<LetteredArt> scopeSwitchArt(App& app) {
  // Frame 1 is the Today state and frame 2 the All time state. toggleScope() selects them by these
  // numbers, so the order must stay.
  std::vector<LetteredFrame> frames;
  for (int f = 1; f <= 2; ++f) {
    const std::string n = "0" + std::to_string(f);
    frames.push_back({"buttonScopeToggleFrame" + n, "buttonScopeToggleBlankFrame" + n,
                      {{.phrase = "TODAY", .x = -36, .room = 62, .size = 14, .fill = f == 1 ? kWhite : kInk},
                       {.phrase = "ALL TIME", .x = 36, .room = 62, .size = 14, .fill = f == 2 ? kWhite : kInk}}});
  }
  return LetteredArt::create(app, std::move(frames));
}

// The medal hint: banners of words alone, each in its medal's colour with an ink rim, in a
// strip 220 (the unlock banner 240) by 30.
std::shared_ptr<LetteredArt> medalHintArt(App& app) {
  auto banner = [](const char* frame, const char* phrase, double room, qv::Color fill) {
    return LetteredFrame{frame, "", {{.phrase = phrase, .room = room, .size = 22, .fill = fill, .rim = 2, .rimColor = kInk}}};
  };
  // The position in this list is the frame number: bronze 1, gold 2, platinum 3, unlock 4.
  // decideHint() passes the result of medalHintFrame() straight to setFrame(), so a new order here
  // must be matched there.
  return LetteredArt::create(app, {banner("medalTextBronze", "BRONZE MEDAL!", 212, kBronze),
                                   banner("medalTextGold", "GOLD MEDAL!", 212, kGold),
                                   banner("medalTextPlatinum", "PLATINUM MEDAL!", 212, kPlatinum),
                                   banner("newMulpableUnlocked", "NEW MULPABLE UNLOCKED!", 232, kUnlockGreen)});
}

}  // namespace

const char* GameOver::phaseName(Phase p) {
  switch (p) {
    case Phase::Idle: return "idle";
    case Phase::Tip: return "tip";
    case Phase::Revealing: return "revealing";
    case Phase::Counting: return "counting";
    case Phase::Buttons: return "buttons";
    case Phase::Closed: return "closed";
  }
  // Reached only for a value outside the enum, and it keeps the text in state() well defined.
  return "?";
}

// The app and the layers are held by reference and must outlive this object. An empty deathCapture
// is allowed and means there is no snapshot.
GameOver::GameOver(App& app, Layers& layers, std::function<std::shared_ptr<qv::Group>()> deathCapture)
    : app_(app), layers_(layers), deathCapture_(std::move(deathCapture)) {}

GameOver::~GameOver() {
  // The engine may be shutting down: touch only the display tree and our own state here.
  *alive_ = false;
  // The callback captures this, so it must not stay behind. In the Idle phase build() has not
  // installed it yet, and one found there belongs to someone else.
  if (app_.gameVars.updateMedalCount && phase_ != Phase::Idle) app_.gameVars.updateMedalCount = nullptr;
  for (auto& r : rows_)
    if (r) r->destroy();
  if (root_) root_->removeSelf();
}

// Call this before create(), since the curtain reads the first colour there. The all-blood switch
// overrides just that entry, making room for it when the list is empty.
void GameOver::setColors(std::vector<qv::Color> colors) {
  colors_ = std::move(colors);
  if (app_.env.gameSettings.allBlood) {
    if (colors_.empty()) colors_.resize(1);
    colors_[0] = RuntimeSwitches::allBloodColor();
  }
}

// The flag covers two cases. The weak pointer expires when this object is destroyed, and the bool
// turns false when destroy() has run but the object still exists. Either way fn, which usually
// captures this, is not called.
void GameOver::after(double ms, std::function<void()> fn) {
  std::weak_ptr<bool> alive = alive_;
  app_.engine.timers().after(ms, [alive, fn = std::move(fn)] {
    if (auto a = alive.lock(); a && *a) fn();
  });
}

// Counts toggles, not full blinks: four toggles on a visible object give hidden, shown, hidden,
// shown. An odd number would leave it in the opposite state. The timer is bound to the object
// rather than to alive_.
void GameOver::blink(const std::shared_ptr<qv::DisplayObject>& o, double everyMs, int times) {
  if (!o) return;
  std::weak_ptr<qv::DisplayObject> weak = o;
  app_.engine.timers().after(o, everyMs, [weak] {
    if (auto p = weak.lock()) p->setVisible(!p->isVisible());
  }, times);
}

// Centres a layout 500 units high in the space available. With env.H at 600 the top is env.T + 50;
// at 480 the difference would be negative, so it is held at env.T.
double GameOver::layoutTop() const {
  const Env& env = app_.env;
  return env.T + std::max(0.0, (env.H - 500) / 2);
}

// --- booking ---

std::shared_ptr<qv::Group> GameOver::create(std::function<void()> onClose) {
  onClose_ = std::move(onClose);
  const Env& env = app_.env;
  auto& settings = app_.playerData.settings();
  const long score = app_.gameVars.score;
  root_ = std::make_shared<qv::Group>();
  root_->name = "gameOver";
  root_->setPosition(env.C.x, env.C.y);
  content_ = std::make_shared<qv::Group>();
  // This offset cancels the root's position. The root keeps its origin at the screen's centre, so
  // the scaling in build() shrinks the panel around that centre instead of a corner.
  content_->setPosition(-env.C.x, -env.C.y);  // screen coordinates inside
  root_->insert(content_);
  app_.screenOpened("gameOver", root_);

  // 1-4. Bests, achievements, total.
  booking_ = bookRun(settings, score);
  for (const auto& a : booking_.achievements)
    if (app_.scoreBoard) app_.scoreBoard->unlock(a);
  // 5.
  startCurtain();
  // 6.
  app_.kestrowanalytics.userAction("Finished game", "Got Score", static_cast<double>(score));
  // 7-8. A tip first for new or low-scoring players.
  const bool tip = showsTip(score, settings.getNumber("totalPlays"), app_.gameSettings.number("showTipsFor"));
  if (tip) {
    tip_ = app_.rules.create();
    tip_->setPosition(env.C.x, layoutTop() + Rules::kY);
    content_->insert(tip_);
    phase_ = Phase::Tip;
  }
  // With a tip the build waits longer, and the tip stays up for a further kHideTipMs once the
  // panel has been built. Both delays go through after(), so closing early cancels their effect.
  after(tip ? kBuildAfterTipMs : kBuildMs, [this] {
    build();
    if (tip_) after(kHideTipMs, [this] {
        if (tip_) tip_->hide();
      });
  });
  return root_;
}

void GameOver::startCurtain() {
  Layers& layers = layers_;
  layers.createGameOverGroup();
  // Without the group there is no curtain, and invalidateGameOver is left as it is.
  if (!layers.gameOverSplodges) return;
  const Env& env = app_.env;
  qv::Random& random = app_.engine.random();
  auto& tr = app_.engine.transitions();
  const qv::Color colour = colors_.empty() ? qv::Color{0.66f, 0.02f, 0.06f, 1.f} : colors_[0];
  double longest = 0;
  for (double x = kCurtainStartX; x < env.W + 100;) {
    // The radius r runs from 5 to 20. Each sheet is 2r wide but x moves on by only r, so the next
    // sheet starts inside this one and no gap opens, even when a wide column is followed by a
    // narrow one.
    const double w = random.between(10, 40);
    const double r = w / 2;
    auto drop = qv::newCircle(r);
    drop->setFillColor(colour);
    drop->setPosition(x, kCurtainTop);
    auto sheet = qv::newRect(2 * r, env.H + 140);
    sheet->setFillColor(colour);
    sheet->setAnchor(0.5, 0);
    sheet->setPosition(x, kCurtainTop);
    // Anchored at its top edge and almost flat, the sheet grows downwards only.
    sheet->setYScale(0.001);
    // It only runs further down, in the one colour: each frame draws just its new part.
    sheet->setGrowsInPlace(true);
    layers.gameOverSplodges->insert(sheet);
    layers.gameOverSplodges->insert(drop);
    const double delay = random.between(1, 1000);
    // Narrow columns run faster: r = 20 takes half of kCurtainColumnMs, r = 5 an eighth. Drop and
    // sheet share delay, time and easing, which keeps the round drop at the foot of its sheet.
    const double ms = kCurtainColumnMs * r / 40;
    tr.to(drop, {.y = env.H + kCurtainBelow}, {.delayMs = delay, .timeMs = ms, .easing = qv::Easing::OutQuad});
    tr.to(sheet, {.yScale = 1.0}, {.delayMs = delay, .timeMs = ms, .easing = qv::Easing::OutQuad});
    longest = std::max(longest, delay + ms);
    x += r;
  }
  // The picture stays as it is once every column has run down.
  Layers* l = &layers;
  // longest is the latest end of delay plus run time over all columns. Clearing the flag sooner
  // would freeze the picture with columns still moving.
  after(longest + kCurtainStopAfterMs, [l] { l->invalidateGameOver = false; });
}

// --- the build ---

void GameOver::build() {
  if (destroyed_) return;
  const Env& env = app_.env;
  const double top = layoutTop();
  phase_ = Phase::Revealing;
  buildPlate(top);
  buildViews(top);

  // Heading.
  if (env.gameSettings.notEnglish) {
    qv::TextOptions o;
    o.text = app_.languages.get("Daily Medals");
    o.font = env.font.bold;
    o.fontSize = 30;
    o.align = qv::TextAlign::Center;
    o.color = app_.colorSchemes.get("text");
    heading_ = app_.engine.display().newText(o);
  } else {
    heading_ = app_.spriteManager.getSprite("dailyMedals");
  }
  // Both branches fill heading_, so from here text and sprite are handled alike.
  heading_->name = "dailyMedals";
  heading_->setPosition(env.C.x, top + kHeadingY);
  heading_->setVisible(false);
  content_->insert(heading_);

  buildRows(top);

  // The medal hint, and the unlock text in its place.
  hint_ = medalHintArt(app_);
  hint_->name = "medalHint";
  hint_->setPosition(env.C.x, top + kHintY);
  hint_->setVisible(false);
  content_->insert(hint_);
  qv::TextOptions u;
  u.text = app_.languages.get("New Mulpable Unlocked");
  u.font = env.font.bold;
  u.fontSize = 16;
  u.align = qv::TextAlign::Center;
  u.color = app_.colorSchemes.get("text");
  unlockText_ = app_.engine.display().newText(u);
  unlockText_->name = "newMulpableText";
  unlockText_->setPosition(env.C.x, top + kUnlockTextY);
  unlockText_->setVisible(false);
  content_->insert(unlockText_);

  buildButtons();
  // The rows are built before this point and the reveal is scheduled after it. decideHint() needs
  // hint_ and unlockText_ to exist, and it settles the switches that scheduleReveal() reads.
  app_.gameVars.gameActive = false;
  decideHint();
  // Captures this without a guard, so destroy() and the destructor both clear it.
  app_.gameVars.updateMedalCount = [this] { updateMedalCount(); };

  // Fit: short screens and iPads get the whole panel a little smaller and higher.
  if (env.Platform.iPad || env.H - kPlayY < kFitRoom) {
    // The root's origin is the screen's centre, so the panel shrinks towards the middle and is
    // then lifted by kFitLift.
    root_->setScale(kFitScale);
    root_->setY(env.C.y - kFitLift);
  }
  scheduleReveal();
  // Saves now and again a little later.
  app_.playerData.settings().save();
  // The second save picks up settings that change after the first, such as the daily high score,
  // which the first row's getCurrent raises without saving.
  after(kSecondSaveMs, [this] { app_.playerData.settings().save(); });
}

// build() inserts the plate before the views, rows and buttons, so they are drawn over it.
void GameOver::buildPlate(double top) {
  const Env& env = app_.env;
  auto plate = qv::newRect(env.W - 2 * kPlateSide, kPlateFoot - kPlateTop);
  plate->setFillColor(app_.colorSchemes.get("bg01"));
  plate_ = plate;
  plate_->name = "panelPlate";
  plate_->setAnchor(0.5, 0);
  plate_->setPosition(env.C.x, top + kPlateTop);
  plate_->setAlpha(0.01);
  content_->insert(plate_);
  app_.engine.transitions().to(plate_, {.alpha = kPlateAlpha}, {.timeMs = kPlateFadeMs});
}

// Builds one scope's view and hands the best line back through bestLine. The score must stay the
// first child, because buildViews() fetches it with child(0). With a score of 95 and an earlier
// best of 80, a new best shows 95; with a score of 60 and no new best it shows 80.
std::shared_ptr<qv::Group> GameOver::buildView(const std::string& name, long best, bool newBest, double top,
                                               std::shared_ptr<qv::DisplayObject>& bestLine) {
  const Env& env = app_.env;
  auto view = std::make_shared<qv::Group>();
  view->name = name;
  qv::TextOptions s;
  s.text = std::to_string(booking_.score);
  s.font = env.font.reserve;
  s.fontSize = 50;
  s.align = qv::TextAlign::Center;
  s.color = app_.colorSchemes.get("text");
  auto score = app_.engine.display().newText(s);
  score->name = name + "Score";
  score->setPosition(env.C.x, top + kScoreY);
  view->insert(score);
  // Copying the score's options keeps alignment and colour the same; only text, font and size
  // differ.
  qv::TextOptions b = s;
  b.text = app_.languages.get("BEST: ") + std::to_string(newBest ? booking_.score : best);
  b.font = env.font.bold;
  b.fontSize = 16;
  auto line = app_.engine.display().newText(b);
  line->name = name + "Best";
  line->setPosition(env.C.x, top + kBestY);
  view->insert(line);
  bestLine = line;
  content_->insert(view);
  return view;
}

void GameOver::buildViews(double top) {
  const Env& env = app_.env;
  const bool android = env.Platform.android;
  todayView_ = buildView("today", booking_.previousDailyBest, booking_.newDailyBest, top, todayBest_);
  todayScore_ = todayView_->child(0);
  allTimeView_ = buildView("allTime", booking_.previousBest, booking_.newBest, top, allTimeBest_);
  allTimeScore_ = allTimeView_->child(0);
  // The Today view's parts pop in one by one; the All-time view is shown whole when chosen.
  todayScore_->setVisible(false);
  todayBest_->setVisible(false);
  allTimeView_->setVisible(false);
  // On Android the all-time view is the one revealed. The Today parts still go through the reveal
  // inside this hidden view, so their sound and timing stay the same on both platforms.
  if (android) todayView_->setVisible(false);

  if (env.Platform.iOS && app_.scoreBoard) {
    // Friends data may be missing and the scale may fail to build, so both are tested; a missing
    // scale stays null and the later code skips it.
    if (const FriendsEntry* d = app_.scoreBoard->friendsData("Today")) {
      todayScale_ = HighScoreScale::create(app_, *d, "Today");
      if (todayScale_) {
        todayScale_->setY(top + kScaleY);
        todayScale_->setVisible(false);
        todayView_->insert(todayScale_);
      }
    }
    if (const FriendsEntry* d = app_.scoreBoard->friendsData("AllTime")) {
      allTimeScale_ = HighScoreScale::create(app_, *d, "AllTime");
      if (allTimeScale_) {
        allTimeScale_->setY(top + kScaleY);
        allTimeView_->insert(allTimeScale_);
      }
    }
  }

  // From here on Android has no switch: switch_ stays null, and scheduleReveal() pops in the
  // all-time view in its place.
  if (android) return;
  switch_ = scopeSwitchArt(app_);
  switch_->name = "scopeSwitch";
  switch_->setPosition(env.C.x, top + kSwitchY);
  switch_->setVisible(false);
  std::weak_ptr<bool> alive = alive_;
  // A touch is consumed in all its phases but toggles only when it begins, so one press makes one
  // change. After destroy() the handler declines the touch.
  switch_->setTouchHandler([this, alive](qv::TouchEvent& e) {
    if (auto a = alive.lock(); !a || !*a) return false;
    if (e.phase == qv::TouchPhase::Began) toggleScope();
    return true;
  });
  content_->insert(switch_);
  for (double side : {-1.0, 1.0}) {
    auto line = app_.spriteManager.getSprite("line03");
    line->setXScale(0.5);
    line->setPosition(env.C.x + side * kSwitchLineX, top + kSwitchY);
    content_->insert(line);
  }
}

void GameOver::toggleScope() {
  // The visibility of the Today view is the only record of the chosen scope, so the two views must
  // always be set to opposite values here.
  const bool toToday = !todayView_->isVisible();
  todayView_->setVisible(toToday);
  allTimeView_->setVisible(!toToday);
  auto* s = dynamic_cast<LetteredArt*>(switch_.get());
  qv::Random& random = app_.engine.random();
  if (toToday) {
    if (todayScale_) todayScale_->animate();
    app_.sounds.play(random.between(1, 2) == 1 ? "switchUp01" : "switchUp02");
    if (s) s->setFrame(1);
  } else {
    if (s) s->setFrame(2);
    if (allTimeScale_) allTimeScale_->animate();
    app_.sounds.play(random.between(1, 2) == 1 ? "switchDown01" : "switchDown02");
  }
}

void GameOver::buildRows(double top) {
  const Env& env = app_.env;
  auto& s = app_.playerData.settings();
  const GameSettings& gs = app_.gameSettings;
  HitEffects* shake = &layers_.effects();
  const long oldDay = static_cast<long>(s.getNumber("oldDayHighScore"));
  const long score = booking_.score;

  MedalRowConfig one;
  one.challengeType = "reachScore";
  one.defaultVal = one.last = oldDay;
  // The starting point for the goals is kept within the two configured limits. With limits of 20
  // and 200, an old score of 5 gives 20 and one of 350 gives 200. std::clamp needs the lower limit
  // not to exceed the upper one.
  one.multiplyFrom = std::clamp(static_cast<double>(oldDay), gs.number("defaultScoreToReach"), gs.number("maxScoreToReach"));
  // The row counts towards the day's best, not this run's score: with 55 stored and a run of 40 it
  // returns 55. Calling it again changes nothing.
  one.getCurrent = [this, score] {
    auto& st = app_.playerData.settings();
    st.setIfHigher("dailyHighScore", static_cast<double>(score));
    return static_cast<long>(st.getNumber("dailyHighScore"));
  };
  // The rows form a chain. Row one starts row two, row two starts row three after a pause, and row
  // three reveals the buttons. If one never reports done, the buttons do not appear.
  one.whenDone = [this] {
    phase_ = Phase::Counting;
    if (rows_[1]) rows_[1]->start();
  };
  one.effects = shake;

  MedalRowConfig two;
  two.challengeType = "megaScore";
  two.defaultVal = two.last = booking_.previousTotal;
  two.from = static_cast<long>(s.getNumber("startTotalScore"));
  two.getCurrent = [this] { return static_cast<long>(app_.playerData.settings().getNumber("totalScore")); };
  two.whenDone = [this] {
    after(kThirdRowAfterMs, [this] {
      if (rows_[2]) rows_[2]->start();
    });
  };
  two.effects = shake;

  challengeNumber_ = chooseChallenge(s, app_.playerData.sameDay, app_.engine.random());
  // challengeNumber_ counts from 1, so number 1 is slot 0. A zero would wrap to a huge index in
  // the cast, so chooseChallenge() must return a number between 1 and the number of slots.
  const ChallengeSlot& slot = challengeSlots()[static_cast<std::size_t>(challengeNumber_ - 1)];
  // Read before the run's count is added, so that the row can count up from the old value.
  const long stored = static_cast<long>(s.getNumber(slot.storedKey));
  const long thisRun = runCount(slot, app_.gameVars);
  MedalRowConfig three;
  three.challengeType = slot.type;
  three.defaultVal = three.from = three.last = stored;
  const std::string key = slot.storedKey;
  // Unlike the first row's version, this one adds on every call: with 12 stored and 5 from this
  // run the first call returns 17, a second would return 22. The key is captured as a copy of its
  // own and does not depend on the slot.
  three.getCurrent = [this, key, thisRun] {
    auto& st = app_.playerData.settings();
    st.increment(key, static_cast<double>(thisRun));
    st.save();
    return static_cast<long>(st.getNumber(key));
  };
  three.whenDone = [this] { revealButtons(); };
  three.effects = shake;

  const MedalRowConfig* configs[] = {&one, &two, &three};
  for (std::size_t i = 0; i < 3; ++i) {
    rows_[i] = MedalRow::create(app_, *configs[i]);
    rows_[i]->name = "medalRow" + std::to_string(i + 1);
    rows_[i]->setPosition(env.C.x, top + kFirstRowY + kRowGap * static_cast<double>(i));
    rows_[i]->setVisible(false);
    content_->insert(rows_[i]);
    if (i == 1 && app_.scoreBoard) app_.scoreBoard->submitScore("megaScore", static_cast<long>(s.getNumber("totalScore")));
  }
}

void GameOver::buildButtons() {
  const Env& env = app_.env;
  const double top = layoutTop();
  std::weak_ptr<bool> alive = alive_;
  // Gives button handlers the same protection as after(): a release that arrives once the panel
  // has been destroyed is ignored.
  auto guarded = [alive](std::function<void()> fn) {
    return [alive, fn = std::move(fn)] {
      if (auto a = alive.lock(); a && *a) fn();
    };
  };
  ButtonOptions lb;
  lb.frameUp = "buttonGamecenterUp";
  lb.frameDown = "buttonGamecenterDown";
  lb.onRelease = guarded([this] {
    if (app_.scoreBoard) app_.scoreBoard->openLeaderboard("topScore");
  });
  leaderboard_ = Button::create(app_, lb);
  leaderboard_->name = "leaderboardButton";
  leaderboard_->setPosition(env.C.x - kSideButtonX, top + kSideButtonY);

  ButtonOptions sh;
  sh.frameUp = "buttonShareUp";
  sh.frameDown = "buttonShareDown";
  sh.onRelease = guarded([this] { share(); });
  share_ = Button::create(app_, sh);
  share_->name = "shareButton";
  share_->setPosition(env.C.x + kSideButtonX, top + kSideButtonY);

  ButtonOptions pl;
  pl.frameUp = "buttonPlayUp";
  pl.frameDown = "buttonPlayDown";
  pl.onRelease = guarded([this] { close(); });
  play_ = Button::create(app_, pl);
  play_->name = "playButton";
  play_->setPosition(env.C.x, top + kPlayY);

  ButtonOptions fc;
  fc.frameUp = "buttonBlankLargeUp";
  fc.frameDown = "buttonBlankLargeDown";
  fc.frameUpFlash = "buttonBlankLargeUpDark";
  fc.onPress = guarded([this] {
    if (face_) face_->onPress();
  });
  // close() comes last because it destroys the face and the panel.
  fc.onRelease = guarded([this] {
    if (face_) face_->onRelease();
    close();
  });
  faceButton_ = Button::create(app_, fc);
  faceButton_->name = "faceButton";
  // The face button takes exactly the place of the play button. revealButtons() reveals one or the
  // other, and both close the panel.
  faceButton_->setPosition(env.C.x, top + kPlayY);
  face_ = Face::create(app_);
  face_->setScale(kFaceScale);
  faceButton_->insideGroup()->insert(face_);

  for (const auto& b : {leaderboard_, share_, play_, faceButton_}) {
    b->setVisible(false);
    content_->insert(b);
  }
}

// Settles which message applies, in order of priority. Owning all characters cancels a waiting
// unlock; a finished series shows neither message; a waiting unlock shows its text at once;
// otherwise the hint gets its frame. A frame of 0 leaves the hint untouched, and scheduleReveal()
// then keeps it hidden.
void GameOver::decideHint() {
  RuntimeSwitches& sw = app_.env.gameSettings;
  if (app_.gameVars.hasAllCharacters) sw.characterUnlocked = false;
  // Every character of the first series is unlocked: no hint, and no unlock to announce.
  if (sw.allCharatersUnlocked) {
    sw.characterUnlocked = false;
    return;
  }
  if (sw.characterUnlocked) {
    unlockText_->setVisible(true);
    return;
  }
  const int frame = medalHintFrame(app_.playerData.settings());
  if (auto* s = dynamic_cast<LetteredArt*>(hint_.get()); s && frame > 0) s->setFrame(frame);
}

// --- the reveal ---

void GameOver::reveal(const std::shared_ptr<qv::DisplayObject>& element, double d, std::function<void()> action) {
  // Each delay counts from the previous reveal, not from now. Delays of 1000, 1 and 1 come due at
  // 1000, 1001 and 1002 ms. The clock moves on even for a null element, so the spacing of the
  // later ones holds.
  revealClock_ += d;
  if (!element) return;
  std::weak_ptr<qv::DisplayObject> weak = element;
  App& app = app_;
  after(revealClock_, [&app, weak, action = std::move(action)] {
    auto e = weak.lock();
    if (!qv::alive(e)) return;
    e->setVisible(true);
    auto& tr = app.engine.transitions();
    // The pop ends at scale 1.0 whatever the element had before. The face keeps its kFaceScale
    // because that is set on face_ and not on the button around it.
    tr.to(e, {.xScale = 1.25, .yScale = 1.25}, {.timeMs = kPopGrowMs, .onComplete = [&app, weak] {
      if (auto e2 = weak.lock()) app.engine.transitions().to(e2, {.xScale = 1.0, .yScale = 1.0}, {.timeMs = kPopSettleMs});
    }});
    if (action) action();
  });
}

void GameOver::scheduleReveal() {
  const bool android = app_.env.Platform.android;
  reveal(todayScore_, 1000, [this] { app_.sounds.play("freemium01"); });
  reveal(todayBest_, 1, [this] {
    if (booking_.newDailyBest) blink(todayBest_, kBestBlinkMs, kBestBlinks);
  });
  reveal(android ? std::static_pointer_cast<qv::DisplayObject>(allTimeView_) : switch_, 1);
  // Without a scale the heading is due at 1252 ms and the rows at 1802, 1902 and 2002 ms; with
  // one, each comes 1 ms later.
  if (todayScale_) reveal(todayScale_, 1, [this] {
      after(kScaleAnimateMs, [this] {
        if (todayScale_) todayScale_->animate();
      });
    });
  reveal(heading_, 250, [this] { app_.sounds.play("freemium02"); });
  reveal(rows_[0], 550, [this] { app_.sounds.play("freemium03"); });
  reveal(rows_[1], 100, [this] { app_.sounds.play("freemium04"); });
  reveal(rows_[2], 100, [this] {
    app_.sounds.play("freemium05");
    // Counting waits until the third row is on screen, plus a pause. Rows two and three then
    // follow through their whenDone callbacks.
    after(kFirstRowAfterMs, [this] {
      phase_ = Phase::Counting;
      if (rows_[0]) rows_[0]->start();
    });
  });
  // Has to be read after decideHint(), which may have cleared the switch. The hint is revealed
  // only when no unlock is waiting, characters are still missing and medalHintFrame() gives a
  // frame above 0.
  const bool unlockWaiting = app_.env.gameSettings.characterUnlocked;
  const auto* hint = dynamic_cast<LetteredArt*>(hint_.get());
  const bool hintShown = !app_.env.gameSettings.allCharatersUnlocked && medalHintFrame(app_.playerData.settings()) > 0;
  if (!app_.gameVars.hasAllCharacters && !unlockWaiting && hintShown && hint) reveal(hint_, 250);
}

void GameOver::revealButtons() {
  phase_ = Phase::Buttons;
  // The delays below are measured from this moment, so the clock left over from the first reveal
  // must be dropped, or the buttons would come seconds late.
  revealClock_ = 0;
  reveal(leaderboard_, 500, [this] { app_.sounds.play("freemium05"); });
  if (!app_.gameVars.hasAllCharacters && (milestone_ || app_.env.gameSettings.characterUnlocked))
    reveal(faceButton_, 50, [this] { startUnlockBlink(); });
  else
    reveal(play_, 500, [this] { app_.sounds.play("freemium06"); });
  // The negative step puts the share button ahead of the one queued before it. After the face
  // button at 550 ms it is due at 100 ms; after the play button at 1000 ms, at 550 ms.
  reveal(share_, -450, [this] { photoFlourish(); });
  App& app = app_;
  // Captures the app and not this object, so the back button still works once the panel is gone.
  app_.env.backButtonFunction = [&app] {
    app.engine.scenes().removeHidden();
    app.engine.scenes().gotoScene("reload");
  };
}

void GameOver::startUnlockBlink() {
  if (blinkStarted_) return;
  blinkStarted_ = true;
  if (play_) play_->setVisible(false);
  // Needed when a milestone was reached during counting: decideHint() ran before that and left the
  // text hidden and perhaps the hint in its place.
  unlockText_->setVisible(true);
  hint_->setVisible(false);
  blink(unlockText_, kUnlockBlinkMs, kUnlockBlinks);
}

// Called through gameVars while the rows count. A milestone is stored under its key and raises
// both flags that revealButtons() tests, so the face button appears in place of play. Rows that do
// not exist count as 0 medals.
void GameOver::updateMedalCount() {
  auto& s = app_.playerData.settings();
  const int c1 = rows_[0] ? rows_[0]->medalNum() : 0;
  const int c2 = rows_[1] ? rows_[1]->medalNum() : 0;
  const int c3 = rows_[2] ? rows_[2]->medalNum() : 0;
  if (auto key = medalMilestone(s, c1, c2, c3)) {
    s.set(*key, 1);
    app_.env.gameSettings.characterUnlocked = true;
    milestone_ = true;
    app_.print("Medal milestone " + *key);
  }
}

// --- the snapshot, sharing, closing ---

std::shared_ptr<qv::DisplayObject> GameOver::snapshot() const {
  // Asks for the capture on each call and treats one already removed as none, so callers need only
  // a null check.
  auto capture = deathCapture_ ? deathCapture_() : nullptr;
  if (!capture || capture->isRemoved()) return nullptr;
  return capture;
}

// Flies the snapshot in from below, lets it drift and swell, then shrinks it into the share
// button. The steps take 1000, 1000, 250 and 250 ms, so it lands after 2.5 seconds. They hold only
// weak pointers and the app, and each stops if the snapshot has gone.
void GameOver::photoFlourish() {
  auto snap = snapshot();
  if (!photoFlourishRun(app_.gameVars.sessionPlays) || !snap) return;
  const Env& env = app_.env;
  auto& tr = app_.engine.transitions();
  snap->toFront();
  snap->setVisible(true);
  snap->setPosition(env.C.x, env.H + 100);
  snap->setRotation(-100);
  snap->setScale(0.01);
  after(200, [this] { app_.sounds.play("camera"); });
  std::weak_ptr<qv::DisplayObject> weak = snap;
  // The share button's place on the screen, in the snapshot's parent's space.
  const qv::Vec2 target = snap->parent() ? snap->parent()->contentToLocal(share_->localToContent({0, 0}))
                                         : share_->localToContent({0, 0});
  std::weak_ptr<Button> shareWeak = share_;
  App& app = app_;
  auto land = [&app, weak, shareWeak] {
    if (auto s = weak.lock()) s->setVisible(false);
    auto b = shareWeak.lock();
    if (!qv::alive(b)) return;
    b->setScale(1.1);
    app.engine.transitions().to(b, {.xScale = 1.3, .yScale = 1.3}, {.timeMs = 100, .easing = qv::Easing::OutQuad, .onComplete = [&app, shareWeak] {
      if (auto b2 = shareWeak.lock()) app.engine.transitions().to(b2, {.xScale = 1.0, .yScale = 1.0}, {.timeMs = 100});
    }});
  };
  tr.to(snap, {.x = env.C.x, .y = env.C.y, .xScale = 1.0, .yScale = 1.0, .rotation = 7.0},
        {.timeMs = 1000, .easing = qv::Easing::InOutQuad, .onComplete = [&app, weak, target, land, env] {
           auto s = weak.lock();
           if (!qv::alive(s)) return;
           app.engine.transitions().to(s, {.y = env.C.y + 20, .xScale = 0.9, .yScale = 0.9, .rotation = 6.0},
                                       {.timeMs = 1000, .easing = qv::Easing::InOutQuad, .onComplete = [&app, weak, target, land] {
              auto s2 = weak.lock();
              if (!qv::alive(s2)) return;
              app.engine.transitions().to(s2, {.xScale = 1.1, .yScale = 1.1},
                                          {.timeMs = 250, .easing = qv::Easing::InOutQuad, .onComplete = [&app, weak, target, land] {
                 auto s3 = weak.lock();
                 if (!qv::alive(s3)) return;
                 app.engine.transitions().to(s3, {.x = target.x, .y = target.y, .xScale = 0.01, .yScale = 0.01, .rotation = -4.0},
                                             {.timeMs = 250, .easing = qv::Easing::OutQuad, .onComplete = land});
               }});
            }});
         }});
}

void GameOver::share() {
  const Env& env = app_.env;
  auto snap = snapshot();
  std::shared_ptr<qv::DisplayObject> image = snap;
  if (snap) {
    // The flourish may still be running. Left alone, its transitions would go on moving and
    // shrinking the picture after it has been set upright at full size.
    app_.engine.transitions().cancelFor(snap);
    snap->setScale(1);
    snap->setRotation(0);
    snap->setPosition(env.C.x, env.C.y);
    snap->setVisible(true);
  } else {
    image = layers_.masterGroup;
  }
  app_.shareGroup.share({"share.jpg", image, "#quorvel by @doziradivuva"});
  // Removed after sharing, so snapshot() will not offer this capture again.
  if (snap) snap->removeSelf();
}

void GameOver::close() {
  // Copied to a local first, so the call does not depend on this object's members after destroy().
  auto onClose = onClose_;
  destroy();
  if (onClose) onClose();  // last: it reloads the scene
}

void GameOver::destroy() {
  if (destroyed_) return;
  // Set first so that a second call returns at once. alive_ turns false before anything is taken
  // down, which keeps pending timers and handlers off the parts being removed.
  destroyed_ = true;
  phase_ = Phase::Closed;
  *alive_ = false;
  if (auto snap = snapshot()) snap->removeSelf();
  // chooseChallenge() receives this value when the rows are built, so clearing it keeps this
  // panel's value from reaching the next one.
  app_.playerData.sameDay.reset();
  if (app_.gameVars.updateMedalCount) app_.gameVars.updateMedalCount = nullptr;
  for (auto& r : rows_)
    if (r) r->destroy();
  if (face_) face_->destroy();
  if (root_) root_->removeSelf();
}

nlohmann::json GameOver::state() const {
  nlohmann::json s;
  s["phase"] = phaseName(phase_);
  s["tip"] = tipShown();
  s["booked"] = {{"score", booking_.score}, {"previousBest", booking_.previousBest},
                 {"previousDailyBest", booking_.previousDailyBest}, {"previousTotal", booking_.previousTotal},
                 {"newDailyBest", booking_.newDailyBest}, {"newBest", booking_.newBest},
                 {"achievements", booking_.achievements}};
  s["challengeNumber"] = challengeNumber_;
  s["milestone"] = milestone_;
  // Starting from an explicit array gives an empty list before build() has made the rows, where a
  // default value would come out as null.
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& r : rows_) {
    if (!r) continue;
    rows.push_back({{"type", r->type()}, {"goals", r->goals()}, {"stage", r->stage()},
                    {"medals", r->medalNum()}, {"value", r->valueText()}, {"goal", r->goalText()},
                    {"done", r->done()}, {"shown", r->isVisible()}});
  }
  s["rows"] = rows;
  // Buttons do not exist before build(), and a null one is reported as not shown.
  auto shown = [](const std::shared_ptr<Button>& b) { return b && b->isVisible(); };
  s["buttons"] = {{"play", shown(play_)}, {"face", shown(faceButton_)}, {"share", shown(share_)},
                  {"leaderboard", shown(leaderboard_)}};
  return s;
}

}  // namespace quorvel
