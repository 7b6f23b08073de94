/*
 * Plays hazard patterns one after another, each arranging its successor. getSequence raises the
 * sequence number, derives tempo and difficulty from it, takes the next record from that
 * difficulty's bucket and passes it to play, which works on a mirrored, shifted and rescaled copy.
 * play creates the hazards through the makers, queues their steps and stars, then sets one timer
 * for the pattern's end and one for the next pattern. This work is tied to stage_, so detach can
 * drop it together. Records must be loaded before getSequence can play, and attach must precede
 * the makers because it clears them.
 */
#include "game/hazards/Sequences.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/Interrupt.h"
#include "engine/core/Transitions.h"
#include "engine/display/Group.h"
#include "engine/runner/Engine.h"
#include "game/app/App.h"
#include "game/hazards/WarningMarker.h"
#include "game/presentation/Helpers.h"
#include "game/presentation/TransitionTimer.h"
#include "game/state/GameSettings.h"
#include "game/state/GameVars.h"

namespace quorvel {

namespace {

// Difficulty by player skill (rows) and sequence number (columns); every sixth is a breather
// of stars (difficulty 6).
constexpr int kSchedule[Sequences::kSkillRows][Sequences::kScheduleLength] = {
    {1, 1, 2, 2, 2, 6, 3, 2, 3, 2, 3, 6, 4, 3, 5, 3, 4, 6, 3, 3, 7, 3, 4, 6,
     4, 3, 5, 3, 4, 6, 4, 3, 5, 4, 5, 6, 3, 4, 4, 7, 4, 6, 4, 3, 7, 3, 4, 6},
    {1, 2, 2, 3, 2, 6, 3, 3, 3, 2, 3, 6, 4, 3, 5, 3, 4, 6, 3, 3, 7, 3, 4, 6,
     4, 3, 5, 3, 7, 6, 4, 3, 5, 4, 5, 6, 3, 4, 4, 7, 4, 6, 4, 3, 7, 3, 4, 6},
    {1, 3, 2, 3, 2, 6, 3, 3, 3, 3, 4, 6, 4, 3, 5, 3, 4, 6, 3, 3, 7, 3, 4, 6,
     4, 3, 5, 3, 7, 6, 4, 3, 5, 4, 5, 6, 3, 4, 4, 7, 4, 6, 4, 3, 7, 3, 4, 6},
    {1, 3, 3, 3, 2, 6, 3, 3, 4, 3, 5, 6, 4, 3, 5, 3, 4, 6, 3, 3, 7, 3, 4, 6,
     4, 3, 5, 3, 7, 6, 4, 3, 5, 4, 5, 6, 3, 4, 4, 7, 4, 6, 4, 3, 7, 3, 4, 6},
};

// Fourteen significant digits hide binary rounding noise, so 0.1 + 0.2 prints as 0.3, and whole
// numbers print without trailing zeros.
std::string numberText(double v) {
  std::ostringstream out;
  out.precision(14);
  out << v;
  return out.str();
}

// Reflects a direction left to right: 0 (right) becomes 180 (left) while 90 (down) stays 90. The
// result is not normalised, so 270 becomes -90, which is the same direction.
double mirrorAngle(double a) { return 180 - a; }

}  // namespace

// The object may outlive its stay on screen while something else still owns it, so a removed one
// counts as gone too.
bool SequenceHazard::exists() const {
  auto o = object.lock();
  return o && !o->isRemoved();
}

// Both arguments are 1-based and clamped to the table, so skill 0 reads the first row and a number
// past the end reads the last column. For skill 1, sequence 21 reads column 20 and gives 7.
int Sequences::scheduledDifficulty(int playerSkill, int sequenceNumber) {
  int row = std::clamp(playerSkill, 1, kSkillRows) - 1;
  int column = std::clamp(sequenceNumber, 1, kScheduleLength) - 1;
  return kSchedule[row][column];
}

// The result multiplies durations, so a smaller value plays faster. It slides in a straight line
// towards fastest and stays there: with fastest 0.5, slowest 1 and 20 sequences to get there,
// number 5 gives p = 0.75 and 0.875, while number 20 and later give 0.5. A ramp length of zero or
// less gives fastest at once, which also avoids the division.
double Sequences::timeMultiplierFor(int sequenceNumber, double fastest, double slowest,
                                    double sequencesToGetToTime) {
  double p = sequencesToGetToTime > 0
                 ? clamp((sequencesToGetToTime - sequenceNumber) / sequencesToGetToTime, 0, 1)
                 : 0;
  return fastest + (slowest - fastest) * p;
}

Sequences::Sequences(App& app) : app_(app), stage_(std::make_shared<int>(0)) {}

// The queued timers capture this, so they have to be cancelled before the object goes; the engine
// must still exist at that point.
Sequences::~Sequences() { detach(); }

void Sequences::init() {
  if (built_) return;
  loadRecords(app_.gameSettings.value("sequenceData"));
}

// Replaces the list as a whole or not at all. An empty list counts as refused. After a refusal the
// records already in force stay; if there are none, the built-in list is loaded, and should that
// fail too, the list is left empty and getSequence declines to play. refused_ keeps the reason
// even while the built-in list plays, and only a successful load clears it.
void Sequences::loadRecords(const nlohmann::json& list) {
  const Env& env = app_.env;
  ExprGeometry geometry{env.W, env.H, env.C.x, env.C.y};
  SequenceLoad load = loadSequenceRecords(list, geometry);
  if (!load.ok() || load.records.empty()) {
    refused_ = load.ok() ? std::string("no records") : load.error;
    if (built_ && !records_.empty()) {
      app_.print("sequenceData refused (" + refused_ + "): the sequences in force stay");
      return;
    }
    app_.print("sequenceData refused (" + refused_ + "): playing the built-in sequences");
    load = loadSequenceRecords(app_.builtInSequences(), geometry);
    if (!load.ok()) {
      app_.print("data/sequences.json: " + load.error);
      load.records.clear();
    }
  } else {
    refused_.clear();
  }
  records_ = std::move(load.records);
  buckets_.clear();
  // Both are indices into the list just replaced, so a test record chosen by hand does not survive
  // a reload. Of several records marked toTest, the first wins.
  testRecord_ = dataTest_ = -1;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (records_[i].toTest && dataTest_ < 0) dataTest_ = static_cast<int>(i);
    buckets_[records_[i].difficulty].entries.push_back(static_cast<int>(i));
  }
  bucketCount_ = static_cast<int>(buckets_.size());
  built_ = true;
}

// A record chosen through setTestRecord outranks one marked in the data. The pointer leads into
// records_, so a reload invalidates it.
const SequenceRecord* Sequences::testRecord() const {
  int i = testRecord_ >= 0 ? testRecord_ : dataTest_;
  return i >= 0 && i < static_cast<int>(records_.size()) ? &records_[static_cast<std::size_t>(i)] : nullptr;
}

// Takes the 1-based number and stores a 0-based index. A number outside the list, such as 0,
// clears the choice, and the record marked in the data applies again.
void Sequences::setTestRecord(int recordNumber) {
  testRecord_ = recordNumber >= 1 && recordNumber <= static_cast<int>(records_.size()) ? recordNumber - 1 : -1;
}

std::size_t Sequences::bucketSize(int difficulty) const {
  // find is used because operator[] would add an empty bucket for a difficulty that was merely
  // asked about.
  auto it = buckets_.find(difficulty);
  return it == buckets_.end() ? 0 : it->second.entries.size();
}

void Sequences::attach(std::shared_ptr<qv::Group> foreground) {
  detach();
  foreground_ = foreground;
}

void Sequences::detach() {
  // Pending steps, stars and timers of the patterns started so far die with the stage key.
  app_.engine.transitions().cancel(static_cast<const void*>(stage_.get()));
  // The key must change only after the cancel above, which needs the old one. Replacing it also
  // expires the weak pointers held by callbacks of the old stage, so their alive test fails.
  stage_ = std::make_shared<int>(0);
  foreground_.reset();
  creators_.clear();  // they reach into the creation that is going
  pickupCreator_ = nullptr;
  sequenceActive_ = false;
  // The end timers that would have lowered these counts were just cancelled, so they are reset
  // here; otherwise the next stage would start with its limits partly used up.
  patternsRunning_ = hazardsAlive_ = 0;
  startWhenOneEnds_ = false;
}

void Sequences::setCreator(HazardKind kind, HazardCreator creator) {
  if (creator) creators_[kind] = std::move(creator);
  else creators_.erase(kind);
}

void Sequences::setPickupCreator(PickupCreator creator) { pickupCreator_ = std::move(creator); }

void Sequences::shuffleSequences() {
  for (auto& [difficulty, b] : buckets_) {
    // The cursor counts from 1, so 0 means nothing handed out yet and the next pick is the first
    // entry of the new order.
    b.cursor = 0;
    b.entries = shuffle(b.entries, app_.engine.random());
  }
}

Sequences::Bucket* Sequences::bucket(int difficulty) {
  auto it = buckets_.find(difficulty);
  return it == buckets_.end() || it->second.entries.empty() ? nullptr : &it->second;
}

// Returns a 1-based position, or 0 when the bucket is missing or empty. Three entries give 1, 2,
// 3, 1 and so on, so each is played once before any repeats; wrapping round does not shuffle
// again.
int Sequences::getIndividualSequence(int difficulty) {
  Bucket* b = bucket(difficulty);
  if (!b) return 0;
  b->cursor = b->cursor >= static_cast<int>(b->entries.size()) ? 1 : b->cursor + 1;
  return b->cursor;
}

int Sequences::difficultyFor(int sequenceNumber) {
  const GameVars& vars = app_.gameVars;
  int d = 0;
  if (sequenceNumber > kScheduleLength || vars.hardMode) {
    qv::Random& random = app_.engine.random();
    d = random.unit() < 0.5 ? random.between(4, 5) : 7;
  } else {
    d = scheduledDifficulty(vars.playerSkill, sequenceNumber);
  }
  if (bucket(d)) return d;
  // A list without this difficulty (a downloaded set may lack one): the nearest one before it
  // in the order the player's schedule brings the difficulties in, else the nearest after it.
  // Not by number: 6, every sixth pattern from the sixth on, may be a breather of stars, and a
  // list without 7 must not hand those out for the hard patterns of the late game.
  app_.print("no sequences of difficulty " + std::to_string(d));
  // For skill 1 the order is 1, 2, 6, 3, 4, 5, 7. If 7 is missing, the search tries 5, then 4,
  // then 3; if 1 is missing, nothing comes before it and the search goes forward to 2.
  const std::vector<int> order = scheduleOrder(vars.playerSkill);
  const auto at = std::find(order.begin(), order.end(), d);
  if (at == order.end()) return 0;
  for (auto it = at; it != order.begin();)
    if (bucket(*--it)) return *it;
  for (auto it = at + 1; it != order.end(); ++it)
    if (bucket(*it)) return *it;
  return 0;
}

std::vector<int> Sequences::scheduleOrder(int playerSkill) {
  std::vector<int> order;
  for (int n = 1; n <= kScheduleLength; ++n) {
    const int d = scheduledDifficulty(playerSkill, n);
    if (std::find(order.begin(), order.end(), d) == order.end()) order.push_back(d);
  }
  // Any the row never names (the late game's rule names 4, 5 and 7) after those it does.
  for (int d = 1; d <= 7; ++d)
    if (std::find(order.begin(), order.end(), d) == order.end()) order.push_back(d);
  return order;
}

// Returns false without advancing when a pattern is active and force is not set, or when there are
// no records. Otherwise the number is raised first, because the tempo and difficulty below are
// those of the new sequence.
bool Sequences::getSequence(bool force) {
  if (sequenceActive_ && !force) {
    app_.print("NOPE");
    return false;
  }
  if (records_.empty()) {
    app_.print("no sequences to play");
    return false;
  }
  GameVars& vars = app_.gameVars;
  sequenceActive_ = true;
  currentSequence += 1;
  if (vars.sequenceChange) vars.sequenceChange(currentSequence);

  const GameSettings& gs = app_.gameSettings;
  timeMultiplier_ = timeMultiplierFor(currentSequence, gs.number("fastestTime"),
                                      gs.number("slowestTime"), gs.number("sequencesToGetToTime"));
  app_.print("timeMultiplier: " + numberText(timeMultiplier_));
  app_.print("SEQUENCE STEP = " + std::to_string(currentSequence));

  int difficulty = difficultyFor(currentSequence);
  int index = getIndividualSequence(difficulty);
  app_.print("difficulty: " + std::to_string(difficulty) + "\tSequence: " + std::to_string(index));
  // A test record replaces the pick only after the bucket's cursor has moved on. The index is
  // 1-based, hence the subtraction.
  const SequenceRecord* record = testRecord();
  if (!record) record = &records_[static_cast<std::size_t>(
                           buckets_[difficulty].entries[static_cast<std::size_t>(index - 1)])];
  play(*record, difficulty, std::nullopt, std::nullopt);
  return true;
}

void Sequences::stepBack() {
  // Goes back ten but not below 1: 15 becomes 5 and 4 becomes 1. getSequence adds one before
  // playing, so the next pattern is then number 6 or 2.
  if (currentSequence > 1) currentSequence = std::max(1, currentSequence - 10);
}

// Works on a copy, so the stored record keeps its authored values for the next play. Mirroring
// reflects x about the middle of the screen: on a width of 1000, 100 becomes 900.
SequenceRecord Sequences::transformed(const SequenceRecord& record, bool mirrored,
                                      std::optional<double> yOverride, double timeMultiplier,
                                      double screenWidth) {
  SequenceRecord copy = record;
  // Stars alone are played as authored: never mirrored, moved or sped up.
  if (copy.blades.empty()) return copy;
  for (HazardEntry& h : copy.blades) {
    if (mirrored) {
      h.start.x = screenWidth - h.start.x;
      h.start.armAngle = mirrorAngle(h.start.armAngle);
      h.start.rotation = mirrorAngle(h.start.rotation);
    }
    if (yOverride) h.start.y = *yOverride;
    if (h.warning) {
      if (mirrored) {
        h.warning->x = screenWidth - h.warning->x;
        for (double& a : h.warning->arrows) a = mirrorAngle(a);
      }
      if (yOverride) h.warning->y = *yOverride;
      if (h.warning->delay) *h.warning->delay *= timeMultiplier;
    }
    for (SequenceStep& s : h.positions) {
      // Only steps that already name a y are changed; giving one to the others would add a
      // movement the timeline does not have.
      if (yOverride && s.y) s.y = *yOverride;
      if (mirrored) {
        if (s.rotation) s.rotation = mirrorAngle(*s.rotation);
        if (s.fire) s.fire = mirrorAngle(*s.fire);
        if (s.x) s.x = screenWidth - *s.x;
      }
      s.time *= timeMultiplier;
    }
  }
  if (copy.endAt) *copy.endAt *= timeMultiplier;
  for (PickupEntry& p : copy.pickups) {
    if (mirrored) p.x = screenWidth - p.x;
    if (yOverride) p.y = *yOverride;
    if (p.delay) *p.delay *= timeMultiplier;
    p.life *= timeMultiplier;
  }
  return copy;
}

// Pairs the stage's address, by which detach cancels, with a test that fails once that stage has
// been replaced. Work that captures this has to be queued with this key, or it could run after
// detach.
qv::CallbackTarget Sequences::workTarget() const {
  std::weak_ptr<int> stage = stage_;
  return {stage_.get(), [stage] { return !stage.expired(); }};
}

void Sequences::after(double ms, std::function<void()> fn) {
  transitionTimer(app_.engine.transitions(), ms, std::move(fn), workTarget());
}

void Sequences::playRecord(const SequenceRecord& record, std::optional<bool> mirror,
                           std::optional<double> yOverride) {
  play(record, record.difficulty, mirror, yOverride);
}

void Sequences::play(const SequenceRecord& record, int difficulty, std::optional<bool> mirror,
                     std::optional<double> yOverride) {
  qv::Random& random = app_.engine.random();
  bool mirrored = mirror ? *mirror : random.unit() < 0.5;
  // A height passed by the caller outranks the record's range. The bounds are rounded because the
  // draw is between integers: 99.6 to 200.4 draws from 100 to 200.
  if (!yOverride && record.randomiseY)
    yOverride = random.between(static_cast<int>(std::lround(record.randomiseY->first)),
                               static_cast<int>(std::lround(record.randomiseY->second)));
  const SequenceRecord play = transformed(record, mirrored, yOverride, timeMultiplier_, app_.env.W);
  playing_.record = record.number;
  playing_.name = record.name;
  playing_.mirrored = mirrored && !play.blades.empty();
  playing_.yOverride = play.blades.empty() ? std::nullopt : yOverride;
  playing_.difficulty = difficulty;

  // Hazards in list order, each followed by its warning.
  std::vector<SequenceHazard> hazards;
  auto layer = foreground_.lock();
  int made = 0;
  bool crowded = false;
  for (const HazardEntry& entry : play.blades) {
    SequenceHazard hazard;
    if (qv::Interrupt::requested()) break;  // the game is closing: make nothing more
    // hazardsAlive_ covers the patterns still running and made covers this one. With 78 already
    // counted and five to create, two are made and three left out.
    if (hazardsAlive_ + made >= static_cast<int>(SequenceBounds::kMaxHazardsAlive)) {
      if (!crowded) app_.print("too many hazards at once: the rest of this pattern is left out");
      crowded = true;
      // The empty handle keeps hazards aligned with play.blades, which the loop below reads by the
      // same index.
      hazards.push_back(hazard);
      continue;
    }
    ++made;
    auto maker = creators_.find(entry.kind);
    if (!layer || layer->isRemoved()) app_.print("no layer for the sequence's hazards");
    else if (maker == creators_.end()) app_.print(std::string("no maker for a ") + hazardKindName(entry.kind));
    else hazard = maker->second(entry, *layer);
    hazards.push_back(hazard);
    if (entry.warning && layer && !layer->isRemoved()) showWarning(entry);
  }

  // Every hazard's timeline as one chain; the pattern lasts as long as its longest part.
  double length = 0;
  for (std::size_t i = 0; i < hazards.size(); ++i) {
    runSteps(hazards[i], play.blades[i]);
    double span = 0;
    for (const SequenceStep& s : play.blades[i].positions) span += s.time;
    length = std::max(length, span);
  }
  // A star lasts for its delay plus its life. With steps of 1000 and 500 ms and a star of delay 1
  // and life 2000, the length is 2001 and the end timer fires at 2101.
  for (const PickupEntry& p : play.pickups) length = std::max(length, p.delay.value_or(1) + p.life);

  for (const PickupEntry& p : play.pickups) {
    auto create = [this, p] {
      if (pickupCreator_) pickupCreator_(p);
      else app_.print("no maker for a star");
    };
    double delay = p.delay.value_or(1);
    if (delay <= 0) create();
    else after(delay, create);
  }

  // The end: the pattern's hazards go to sleep where they stand (their last step has carried
  // them off screen) and the scheduler is free again.
  ++patternsRunning_;
  hazardsAlive_ += made;
  // The handles are copied into the timer but refer to the hazards weakly. The same made that was
  // added above is taken off here, so the count stays balanced even if some hazards vanished
  // earlier.
  after(length + 100, [this, hazards, made] {
    for (const SequenceHazard& h : hazards)
      if (h.exists() && h.sleep) h.sleep();
    sequenceActive_ = false;
    patternsRunning_ = std::max(0, patternsRunning_ - 1);
    hazardsAlive_ = std::max(0, hazardsAlive_ - made);
    if (startWhenOneEnds_) {
      startWhenOneEnds_ = false;
      if (app_.gameVars.gameActive) getSequence(true);
    }
  });

  // The next pattern: at endAt (sped up with the pattern, so the overlap is the one authored)
  // while this one still plays, otherwise just after its end.
  const double next = play.endAt ? *play.endAt
                                 : length + 100 + app_.gameSettings.number("delayUntilNextSequence");
  // With endAt the successor starts while sequenceActive_ is still set, so getSequence has to be
  // told to ignore the flag. Without endAt, this pattern's end timer has cleared it by then.
  const bool forced = play.endAt.has_value();
  after(next, [this, forced] {
    if (!app_.gameVars.gameActive) return;
    if (forced && patternsRunning_ >= SequenceBounds::kMaxPatternsAtOnce) {
      // The chain is not dropped: its next pattern starts as soon as one of these ends.
      if (!startWhenOneEnds_) app_.print("too many patterns at once: the next starts when one ends");
      startWhenOneEnds_ = true;
      return;
    }
    getSequence(forced);
  });
}

void Sequences::runSteps(const SequenceHazard& hazard, const HazardEntry& entry) {
  auto object = hazard.object.lock();
  if (!object) return;
  std::weak_ptr<qv::DisplayObject> weak = object;
  std::weak_ptr<int> stage = stage_;
  // A step is dropped once its stage is replaced or its hazard removed, yet it carries the stage's
  // key, so detach cancels it along with everything else.
  qv::CallbackTarget target{stage_.get(), [stage, weak] {
                              auto o = weak.lock();
                              return !stage.expired() && o && !o->isRemoved();
                            }};
  double startMs = 0;
  bool first = true;
  for (const SequenceStep& step : entry.positions) {
    std::vector<qv::Transitions::Channel> channels;
    auto channel = [&](const std::optional<double>& to, double (qv::DisplayObject::*get)() const,
                       void (qv::DisplayObject::*set)(double)) {
      // An absent target adds no channel, so that property keeps its value. A step with no targets
      // still takes its time and can still run its actions.
      if (!to) return;
      channels.push_back({[weak, get] { auto o = weak.lock(); return o ? ((*o).*get)() : 0.0; },
                          [weak, set](double v) { if (auto o = weak.lock()) ((*o).*set)(v); },
                          *to, 0.0});
    };
    channel(step.x, &qv::DisplayObject::x, &qv::DisplayObject::setX);
    channel(step.y, &qv::DisplayObject::y, &qv::DisplayObject::setY);
    channel(step.rotation, &qv::DisplayObject::rotation, &qv::DisplayObject::setRotation);
    std::function<void()> actions;
    if (step.fire || step.turnOn || step.turnOff) {
      // Runs when the step's movement completes, not when it starts. Existence is tested before
      // each call because the one before it may have removed the hazard.
      actions = [hazard, step] {
        if (step.fire && hazard.fire && hazard.exists()) hazard.fire(*step.fire);
        if (step.turnOn && hazard.turnOn && hazard.exists()) hazard.turnOn();
        if (step.turnOff && hazard.turnOff && hazard.exists()) hazard.turnOff();
      };
    }
    // Step 1 starts 1 ms in; step k at the sum of the times before it.
    app_.engine.transitions().add(std::move(channels),
                                  {.delayMs = first ? 1.0 : startMs,
                                   .timeMs = step.time,
                                   .easing = qv::Easing::InOutQuad,
                                   .onComplete = std::move(actions)},
                                  target);
    // Times of 300, 200 and 400 ms give delays of 1, 300 and 500.
    startMs += step.time;
    first = false;
  }
}

void Sequences::showWarning(const HazardEntry& entry) {
  auto layer = foreground_.lock();
  if (!layer || !entry.warning) return;
  const SequenceWarning& w = *entry.warning;
  WarningOptions options;
  options.x = w.x;
  options.y = w.y;
  options.delayMs = w.delay.value_or(1);
  options.arrows = w.arrows;
  options.isAnvil = w.isAnvil;
  // Rocket launchers (arm 3) and bombs get the explosive marker; other blades, lasers and anvils
  // do not.
  options.explosive = (entry.kind == HazardKind::Blade && entry.start.arm == 3) ||
                      entry.kind == HazardKind::Bomb;
  WarningMarker::create(app_, *layer, options);
}

nlohmann::json Sequences::state() const {
  nlohmann::json s;
  s["currentSequence"] = currentSequence;
  s["timeMultiplier"] = timeMultiplier_;
  s["sequenceActive"] = sequenceActive_;
  s["difficulty"] = playing_.difficulty;
  s["record"] = playing_.record;
  s["name"] = playing_.name;
  s["mirrored"] = playing_.mirrored;
  s["yOverride"] = playing_.yOverride ? nlohmann::json(*playing_.yOverride) : nlohmann::json(nullptr);
  s["records"] = records_.size();
  s["patternsRunning"] = patternsRunning_;
  s["hazardsAlive"] = hazardsAlive_;
  s["refused"] = refused_.empty() ? nlohmann::json(nullptr) : nlohmann::json(refused_);
  // The key appears only while a test record is in force, unlike yOverride and refused, which are
  // written as null when unset.
  if (const SequenceRecord* t = testRecord()) s["testRecord"] = t->number;
  return s;
}

}  // namespace quorvel
