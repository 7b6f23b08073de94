/*
 * Defines the challenges with their four medal goals, and runs the row that counts a challenge's
 * value up and awards medals on the way. build() reads the stored stage and draws the row; start()
 * then sets a timer whose tick() raises the shown value and passes it to setValue(), which calls
 * completeMedal() for each goal reached. stage_ is one more than the medals won: it picks the next
 * goal and label and is stored again at each medal. Delayed work holds a weak copy of alive_,
 * which destroy() replaces to stop it.
 */
#include "game/screens/Medals.h"

#include <algorithm>
#include <cmath>

#include "engine/display/Display.h"
#include "engine/display/Sprite.h"
#include "engine/display/Text.h"
#include "engine/storage/KeyValueStore.h"
#include "game/app/App.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/Helpers.h"
#include "game/presentation/Languages.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"
#include "game/screens/Celebrations.h"
#include "game/screens/ScoreBoard.h"
#include "game/state/GameVars.h"
#include "game/state/PlayerData.h"

namespace quorvel {

namespace {

// Indexed by stage minus one; the last entry is the line shown when no goal is left.
const std::array<std::string, 5> kCountLabels = {"{target} = BRONZE", "{target} = SILVER", "{target} = GOLD",
                                                 "??? = PLATINUM", "COMPLETED!"};
const char* const kAchievements[] = {"bronze", "silver", "gold", "platinum"};
const char* const kMedalFrames[] = {"medalBronze", "medalSilver", "medalGold", "medalPlatinum"};

// Row layout, relative to the row's origin (content units).
constexpr double kStackX = -95;
constexpr double kDividerX = -58;
constexpr double kTextX = -48;
constexpr double kValueY = -20, kDescriptionY = 7, kGoalY = 23;

// The search goes on after the inserted text, so a replacement that contains the searched text
// cannot loop. The searched text must not be empty.
void replaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

}  // namespace

const std::vector<ChallengeType>& challengeTypes() {
  // Built on first use and kept until the program ends, so rows can hold pointers into it.
  static const std::vector<ChallengeType> table = {
      {"megaScore", "MEGASCORE", {50, 300, 800, 3200},
       {"{target} = BRONZE", "{target} = SILVER", "{target} = GOLD", "??? = PLATINUM", "COMPLETED!"}, 100, false},
      {"reachScore", "BEST TODAY", {0.25, 0.5, 1, 1.4}, kCountLabels, 10, true},
      {"surviveLasers", "LASER CLOSE CALL", {1, 3, 9, 20}, kCountLabels, 0, false},
      {"dodgeAnvils", "DODGE ANVILS", {1, 3, 9, 20}, kCountLabels, 0, false},
      {"dodgeBombs", "DODGE BOMBS", {1, 3, 9, 20}, kCountLabels, 0, false},
      {"goldStars", "GOLD STARS", {1, 5, 20, 40}, kCountLabels, 0, false},
      {"dodgeRockets", "DODGE ROCKETS", {1, 3, 9, 20}, kCountLabels, 0, false},
      {"skimBlades", "SKIM BLADES", {2, 3, 9, 20}, kCountLabels, 0, false},
  };
  return table;
}

const ChallengeType* challengeType(const std::string& name) {
  for (const auto& t : challengeTypes())
    if (t.name == name) return &t;
  return nullptr;
}

// For reachScore with from and multiplyFrom both 123, the first goal is 0.25 * 123 + 123 = 153.75,
// rounded up to 160; the others become 190, 250 and 300. A type whose roundedTarget is 0 ignores
// both numbers and uses its goals as they stand. The cheater factor comes after the rounding: 160
// turns into 1600.
std::array<long, 4> medalGoals(const ChallengeType& type, double from, double multiplyFrom, bool cheater) {
  std::array<long, 4> out{};
  for (std::size_t i = 0; i < 4; ++i) {
    double g = type.goals[i];
    if (type.roundedTarget > 0) {
      if (type.valueMultiplied) g *= multiplyFrom;
      g += from;
      // Up to the next multiple; an exact multiple (within rounding noise) stays.
      const double r = type.roundedTarget;
      g = std::ceil(g / r - 1e-9) * r;
    }
    long goal = std::lround(g);
    if (cheater) goal *= 10;
    out[i] = goal;
  }
  return out;
}

// Gives at most one milestone a call, the first open one in this order. Counts of 3, 3 and 1 give
// "wonBronzeMedals" while that is open, and "wonGoldMedals" once it is not. Nothing is written
// here, so the same answer returns until the caller stores the key.
std::optional<std::string> medalMilestone(const qv::KeyValueStore& s, int c1, int c2, int c3) {
  const int gold = (c1 > 2) + (c2 > 2) + (c3 > 2);
  auto open = [&s](const char* key) { return s.getNumber(key) == 0; };
  if (open("wonBronzeMedals") && c1 >= 1 && c2 >= 1 && c3 >= 1) return "wonBronzeMedals";
  if (open("wonGoldMedals") && gold >= 2) return "wonGoldMedals";
  if (open("wonPlatinumMedal01") && c1 > 3) return "wonPlatinumMedal01";
  if (open("wonPlatinumMedal02") && c2 > 3) return "wonPlatinumMedal02";
  if (open("wonPlatinumMedal03") && c3 > 3) return "wonPlatinumMedal03";
  return std::nullopt;
}

// --- the row ---

MedalRow::MedalRow(App& app, MedalRowConfig config, const ChallengeType& type)
    : app_(app), config_(std::move(config)), type_(&type) {}

std::shared_ptr<MedalRow> MedalRow::create(App& app, MedalRowConfig config) {
  const ChallengeType* type = challengeType(config.challengeType);
  if (!type) {
    // The fallback row also stores its stage under reachScore's key, since keys use the type's
    // name and not the config's.
    app.print("Unknown challenge " + config.challengeType);
    type = challengeType("reachScore");
  }
  // build() calls shared_from_this(), so a shared pointer must own the row before it runs.
  auto row = std::make_shared<MedalRow>(app, std::move(config), *type);
  row->name = "medalRow";
  row->build();
  return row;
}

// These timers have no owner, so the cancel in destroy() does not reach them; the token check is
// what stops them.
void MedalRow::after(double ms, std::function<void()> fn) {
  std::weak_ptr<bool> alive = alive_;
  app_.engine.timers().after(ms, [alive, fn = std::move(fn)] {
    if (alive.lock()) fn();
  });
}

void MedalRow::build() {
  auto& s = app_.playerData.settings();
  const std::string key = "challenge_" + type_->name;
  // 1-2. The stage of the day.
  if (app_.playerData.sameDay.has_value() && !*app_.playerData.sameDay) s.set(key, 1);
  // Only a known new day starts again at 1; with sameDay unset the stored stage stands. The clamp
  // keeps a stray stored number within the goals and labels.
  stage_ = std::clamp(static_cast<int>(s.getNumber(key, 1)), 1, kStages);
  medalNum_ = stage_ - 1;
  // 3-4. The goals.
  goals_ = medalGoals(*type_, static_cast<double>(config_.from), config_.multiplyFrom, s.getNumber("cheater") == 1);

  // 5. Stack, divider, value, description, goal line.
  stack_ = std::make_shared<qv::Group>();
  stack_->name = "medalStack";
  stack_->setPosition(kStackX, 0);
  insert(stack_);
  sparkles_ = std::make_shared<qv::Group>();
  sparkles_->setPosition(kStackX, 0);
  rebuildStack(stage_);
  auto divider = app_.spriteManager.getSprite(app_.engine.random().between(1, 2) == 1 ? "lineDown01" : "lineDown02");
  divider->setPosition(kDividerX, 0);
  divider->setYScale(0.85);  // rows one under another keep a gap between their dividers
  insert(divider);
  const Env& env = app_.env;
  const qv::Color text = app_.colorSchemes.get("text");
  auto makeText = [&](const std::string& font, double size, double y, const char* name) {
    qv::TextOptions o;
    o.font = font;
    o.fontSize = size;
    o.color = text;
    auto t = app_.engine.display().newText(o);
    t->name = name;
    t->setAnchor(0, 0.5);
    t->setPosition(kTextX, y);
    insert(t);
    return t;
  };
  value_ = makeText(env.font.reserve, 34, kValueY, "medalValue");
  description_ = makeText(env.font.bold, 12, kDescriptionY, "medalDescription");
  description_->setText(app_.languages.get(type_->description));
  goal_ = makeText(env.font.bold, 14, kGoalY, "medalGoal");
  // Inserted last, so the sparkles lie over the medals at the same position.
  insert(sparkles_);
  // 6.
  setGoal();
  setValueText(config_.defaultVal);
  // 7. Sparkles once gold or better shows.
  auto self = std::static_pointer_cast<MedalRow>(shared_from_this());
  std::weak_ptr<bool> alive = alive_;
  // Runs from the start, because sparkling_ may turn true later, when gold is won with the row on
  // show.
  app_.engine.timers().after(self, kSparkleEveryMs, [this, alive] {
    if (alive.lock() && sparkling_) sparkle();
  }, qv::Timers::kForever);
}

std::optional<long> MedalRow::currentGoal() const {
  if (stage_ >= kStages) return std::nullopt;
  return goals_[static_cast<std::size_t>(stage_ - 1)];
}

// The entries include the holder, so their number equals the stage: 1 is the bare holder, 3 is
// holder, bronze and silver.
void MedalRow::rebuildStack(int entries) {
  if (!stack_) return;
  while (stack_->numChildren() > 0) stack_->child(stack_->numChildren() - 1)->removeSelf();
  qv::Random& random = app_.engine.random();
  auto holder = app_.spriteManager.getSprite("medalHolder");
  holder->name = "medalHolder";
  stack_->insert(holder);
  for (int k = 2; k <= entries; ++k) {
    AnimationRequest r;
    const std::string base = kMedalFrames[k - 2];
    for (int f = 1; f <= 5; ++f) r.frames.push_back(base + "Frame0" + std::to_string(f));
    // Repeats of the first frame let the medal rest between shines within one loop.
    for (int i = 0; i < kShineRest; ++i) r.frames.push_back(base + "Frame01");
    r.time = kShineMs;
    r.loopCount = 0;
    auto medal = app_.spriteManager.getAnimation(r);
    medal->name = base;
    medal->setY(-kMedalStackStep * (k - 2));
    if (auto* sp = dynamic_cast<qv::Sprite*>(medal.get())) {
      // A random start keeps the medals from shining in step.
      sp->setFrame(random.between(1, sp->numFrames()));
      sp->play();
    }
    stack_->insert(medal);
  }
  medalNum_ = entries - 1;
  if (entries >= 4) sparkling_ = true;
}

int MedalRow::stackSize() const { return stack_ ? static_cast<int>(stack_->numChildren()) : 0; }

void MedalRow::setValueText(long value) {
  if (value_) value_->setText(std::to_string(value));
}

std::string MedalRow::valueText() const { return value_ ? value_->text() : ""; }
std::string MedalRow::goalText() const { return goal_ ? goal_->text() : ""; }

void MedalRow::setGoal(int offset) { setGoal(offset, currentGoal()); }

// The offset picks the label and the value fills in its number. The number goes in after the
// lookup, so one phrase serves every goal: for 160, "XX = BRONZE" is looked up and its XX then
// becomes 160.
void MedalRow::setGoal(int offset, std::optional<long> value) {
  if (!goal_) return;
  const int medal = std::clamp(stage_ + offset, 1, kStages);
  const std::string& label = type_->labels[static_cast<std::size_t>(medal - 1)];
  std::string line;
  if (!value) {
    line = app_.languages.get(type_->labels[4]);
  } else if (medal >= 4) {
    line = app_.languages.get(label);
  } else {
    std::string key = label;
    replaceAll(key, "{target}", "XX");
    line = app_.languages.get(key);
    replaceAll(line, "XX", std::to_string(*value));
  }
  goal_->setText(line);
}

void MedalRow::completeMedal() {
  if (stage_ >= kStages) return;
  auto& s = app_.playerData.settings();
  // 1-2.
  ++stage_;
  medalNum_ = stage_ - 1;
  if (app_.gameVars.updateMedalCount) app_.gameVars.updateMedalCount();
  // 3.
  s.set("challenge_" + type_->name, stage_);
  // 4. The stack and the celebration follow a moment later.
  const int stage = stage_;
  // Each call keeps its own stage, since setValue() can complete several medals before the first
  // delay ends. isRemoved() covers a row taken off the display without destroy().
  after(kEffectDelayMs, [this, stage] {
    if (isRemoved()) return;
    rebuildStack(stage);
    medalEffect(stage > 3);
  });
  // 5.
  setGoal();
  // 6-7.
  s.increment("medals" + std::to_string(stage_ - 1));
  // stage_ is already raised: the first medal makes it 2, which gives index 0 here and "medals1"
  // above.
  if (app_.scoreBoard) app_.scoreBoard->unlock(kAchievements[stage_ - 2]);
}

void MedalRow::medalEffect(bool fireworks) {
  app_.sounds.play(app_.engine.random().between(1, 2) == 1 ? "medal01" : "medal02");
  celebrationFlash(app_, app_.engine.stage());
  if (stack_ && stack_->numChildren() > 0) {
    auto top = stack_->child(stack_->numChildren() - 1);
    auto& tr = app_.engine.transitions();
    tr.cancelFor(top);
    top->setScale(1.1);
    std::weak_ptr<qv::DisplayObject> weak = top;
    App& app = app_;
    // The medal goes from 1.1 to 1.2, 0.9 and 1.0. The steps hold it weakly, because a later
    // rebuildStack() may remove it midway.
    tr.to(top, {.xScale = 1.2, .yScale = 1.2}, {.timeMs = 100, .easing = qv::Easing::OutQuad, .onComplete = [&app, weak] {
      auto t = weak.lock();
      if (!t) return;
      app.engine.transitions().to(t, {.xScale = 0.9, .yScale = 0.9}, {.timeMs = 100, .easing = qv::Easing::InOutQuad, .onComplete = [&app, weak] {
        if (auto t2 = weak.lock())
          app.engine.transitions().to(t2, {.xScale = 1.0, .yScale = 1.0}, {.timeMs = 100, .easing = qv::Easing::InOutQuad});
      }});
    }});
  }
  if (fireworks) {
    Fireworks::create(app_, config_.effects, true);
    auto self = std::static_pointer_cast<MedalRow>(shared_from_this());
    std::weak_ptr<bool> alive = alive_;
    app_.engine.timers().after(self, kFireworkEveryMs, [this, alive] {
      if (alive.lock()) Fireworks::create(app_, config_.effects, false);
    }, 4);
  }
}

// One value can pass several goals: from stage 1 with goals 160, 190, 250 and 300, a value of 255
// wins three medals and returns 250 as lastGoal.
MedalRow::SetValueResult MedalRow::setValue(long value) {
  SetValueResult r;
  while (stage_ < kStages) {
    const long goal = *currentGoal();
    if (value < goal) break;
    completeMedal();
    r.completed = true;
    r.lastGoal = goal;
  }
  return r;
}

void MedalRow::start() {
  if (started_) return;
  started_ = true;
  const long current = config_.getCurrent ? config_.getCurrent() : config_.last;
  change_ = current - config_.last;
  step_ = change_ < kSmallChange ? kSmallStep : kBigStep;
  // Rounds up, so the last, shorter step gets its tick: a change of 23 in steps of 5 takes 5
  // ticks. No change or a fall still takes one, or whenDone would not run.
  const int ticks = change_ <= 0 ? 1 : static_cast<int>((change_ + step_ - 1) / step_);
  auto self = std::static_pointer_cast<MedalRow>(shared_from_this());
  std::weak_ptr<bool> alive = alive_;
  ticker_ = app_.engine.timers().after(self, kTickMs, [this, alive] {
    if (alive.lock()) tick();
  }, ticks);
}

void MedalRow::tick() {
  if (done_) return;
  // Up by the step, never past the change; a fall is reached at once.
  counted_ = change_ <= 0 ? change_ : std::min(change_, counted_ + step_);
  const long value = config_.last + counted_;
  setValueText(value);
  const SetValueResult r = setValue(value);
  if (r.completed) {
    setValueText(r.lastGoal);
    // stage_ has already moved on, so offset -1 brings back the label of the medal just won.
    setGoal(-1, r.lastGoal);
    app_.engine.timers().pause(ticker_);
    const qv::Timers::Id ticker = ticker_;
    // counted_ is untouched by the pause, so the count goes on from the value it had reached.
    after(kMedalPauseMs, [this, ticker, value] {
      app_.engine.timers().resume(ticker);
      setGoal();
      setValueText(value);
    });
  }
  if (counted_ == change_) {
    // Set before the callback, so a later tick does nothing. The callback does not wait for a
    // medal pause still running, and is copied in case it brings down the row with its config_.
    done_ = true;
    if (config_.whenDone) {
      auto done = config_.whenDone;
      done();
    }
  } else {
    app_.sounds.play("progress01");
  }
}

void MedalRow::sparkle() {
  // Near a point 20 units above the stack's centre, a little farther out than the body's.
  SparkleLook look;
  look.maxDistance = 30;
  look.maxDrift = 5;
  Sparkle::emit(app_, *sparkles_, {0, -20}, look);
}

void MedalRow::destroy() {
  alive_ = std::make_shared<bool>(true);  // pending work of this row finds it gone
  // Reaches the timers made with the row as owner: ticks, sparkles and fireworks.
  app_.engine.timers().cancel(static_cast<const void*>(this));
  ticker_ = 0;
}

}  // namespace quorvel
