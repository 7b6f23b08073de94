/*
 * Keeps the player's score, multiplier and skill level up to date and draws them: a counting
 * figure and a vertical meter in the gui layer, and short-lived popups in the background layer.
 * Points enter through addPoints, which feeds the multiplier and writes the totals into gameVars
 * at once. The display follows on its own: a timer walks the shown figure towards the score, and
 * frameUpdate brings labels, spots and fill into line with the multiplier. The drawing needs
 * create() after the layers are built, and the meter stays hidden until show(). Skill samples are
 * gathered separately and turned into a level on request through a hook in gameVars.
 */
#include "game/gameplay/Score.h"

#include <algorithm>
#include <string>

#include "engine/display/Display.h"
#include "engine/display/Group.h"
#include "engine/display/RectShape.h"
#include "engine/display/Snapshot.h"
#include "engine/display/Text.h"
#include "game/app/App.h"
#include "game/gameplay/Layers.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/Helpers.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"
#include "game/state/GameSettings.h"
#include "game/state/GameVars.h"

namespace quorvel {

namespace {
constexpr double kCountUpMs = 30;       // the shown figure climbs by 1 this often
constexpr double kScoreFontSize = 34;
constexpr double kLabelFontSize = 13;
constexpr double kMultiplierPopupSize = 44;
constexpr double kMilestonePopupSize = 80;
constexpr double kMultiplierPopupStayMs = 2000;
constexpr double kMilestonePopupStayMs = 1000;
// The meter: the track and the spots run down x = 15 from y = 20 (the top step) to 20 + H.
constexpr double kMeterX = 15;
constexpr double kMeterTop = 20;
constexpr double kLabelX = 22;
constexpr double kTrackWidth = 2;
// The score figure sits to the right of the meter's labels, its top level with the top spot.
constexpr double kScoreX = 44;
constexpr double kScoreTop = 2;
}  // namespace

// Layers cannot be copied, so this keeps a reference and the layers must outlive it. The skill
// hook is installed here and not in create(), so it works before anything is drawn.
Score::Score(App& app, const Layers& layers)
    : app_(app), layers_(layers), multiplier_(MultiplierTuning::from(app.gameSettings)) {
  std::weak_ptr<bool> alive = alive_;
  app_.gameVars.updatePlayerSkill = [this, alive] {
    if (alive.lock()) updatePlayerSkill();
  };
}

Score::~Score() { destroy(); }

// Can be repeated, since the timer id and pointers are emptied on the way. The hook captures this
// object, so it has to go before the object does; it is cleared whoever set it, so an old Score
// must be destroyed before the next one is constructed. Popups still playing are children of the
// background layer and are not removed here.
void Score::destroy() {
  if (countUpTimer_) app_.engine.timers().cancel(countUpTimer_);
  countUpTimer_ = 0;
  app_.gameVars.updatePlayerSkill = nullptr;
  if (group_) group_->removeSelf();
  group_.reset();
  scoreText_.reset();
  fillBar_.reset();
  brightSpots_.clear();
  labels_.clear();
}

std::shared_ptr<qv::Text> Score::makeText(const std::string& text, double size) {
  qv::TextOptions o;
  o.text = text;
  o.font = app_.env.font.reserve;
  o.fontSize = size;
  o.color = app_.colorSchemes.get("text");
  return qv::newText(std::move(o), app_.engine.display().fontsPtr());
}

// Does nothing before the layers are built; the other methods check their pointers, so points
// still count without a display. Everything inside the group is placed relative to env.T.
void Score::create() {
  if (!layers_.gui) return;
  group_ = std::make_shared<qv::Group>();
  group_->name = "scoreDisplay";
  group_->setPosition(0, app_.env.T);
  group_->setVisible(false);
  layers_.gui->insert(group_);

  scoreText_ = makeText("0", kScoreFontSize);
  scoreText_->name = "scoreUI";
  scoreText_->setAnchor(0, 0);
  scoreText_->setPosition(kScoreX, kScoreTop);
  group_->insert(scoreText_);
  app_.gameVars.scoreUI = scoreText_;

  buildMeter();

  displayed_ = 0;
  std::weak_ptr<bool> alive = alive_;
  // Repeats until destroy() cancels it; the weak flag turns a late tick into a no-op.
  countUpTimer_ = app_.engine.timers().after(
      kCountUpMs, [this, alive] { if (alive.lock()) countUp(); }, qv::Timers::kForever);
}

void Score::buildMeter() {
  const GameSettings& gs = app_.gameSettings;
  const int count = multiplier_.tuning().count;
  const double notch = std::max(0.0, gs.number("notchHeight"));
  const double height = count * notch;  // H; one notch apart is H / count
  const double offAlpha = gs.number("offAlpha");
  const qv::Color ink = app_.colorSchemes.get("text");
  // Step 1 is at the bottom and step count + 1 at the top, because y runs down. With a count of 4
  // and a notch of 50 the height is 200, so step 1 lies at y 220 and step 5 at y 20.
  auto spotAt = [&](int step) { return kMeterTop + height - (step - 1) * notch; };

  // The dim track and spots, flattened into one picture so the spots do not darken the track
  // where they overlap it.
  auto probe = app_.spriteManager.getSprite("multiplierSpot");
  const qv::Rect spotBox = probe->localBounds();
  const double spotW = std::max(1.0, spotBox.w), spotH = std::max(1.0, spotBox.h);
  const double dimW = std::max(spotW, kTrackWidth) + 2;
  // Half a spot sticks out past each end of the track, and the extra 2 leaves a border of one unit
  // on each side.
  const double dimH = height + spotH + 2;
  auto dim = qv::newSnapshot(dimW, dimH);
  dim->name = "multiplierMeterDim";
  dim->setPosition(kMeterX, kMeterTop + height / 2);
  dim->setAlpha(offAlpha);
  if (height > 0) {
    auto track = qv::newRect(kTrackWidth, height);
    track->setFillColor(ink);
    dim->group().insert(track);
  }
  for (int i = 1; i <= count + 1; ++i) {
    auto spot = app_.spriteManager.getSprite("multiplierSpot");
    spot->setTint(ink);
    // Children of the picture are measured from its centre, so the bottom spot gets +height / 2
    // and the top one -height / 2.
    spot->setPosition(0, spotAt(i) - (kMeterTop + height / 2));
    dim->group().insert(spot);
  }
  group_->insert(dim);

  auto fill = qv::newRect(kTrackWidth, std::max(height, 0.01));
  fill->name = "multiplierFill";
  fill->setFillColor(ink);
  // Anchored at its bottom edge, so the y scale set in frameUpdate makes it grow upwards from the
  // first spot.
  fill->setAnchor(0.5, 1);
  fill->setPosition(kMeterX, kMeterTop + height);
  fill->setVisible(false);
  group_->insert(fill);
  fillBar_ = fill;

  // A second, full-strength set of spots lies exactly over the dim ones and is switched on by
  // step. Entry i - 1 of both lists belongs to step i, which updateDisplay relies on.
  for (int i = 1; i <= count + 1; ++i) {
    auto spot = app_.spriteManager.getSprite("multiplierSpot");
    spot->name = "multiplierSpot" + std::to_string(i);
    spot->setTint(ink);
    spot->setPosition(kMeterX, spotAt(i));
    spot->setVisible(false);
    group_->insert(spot);
    brightSpots_.push_back(spot);

    auto label = makeText(std::to_string(i) + " x", kLabelFontSize);
    label->name = "multiplierLabel" + std::to_string(i);
    label->setAnchor(0, 0.5);
    label->setPosition(kLabelX, spotAt(i));
    label->setAlpha(offAlpha);
    group_->insert(label);
    labels_.push_back(label);
  }
}

void Score::show() {
  if (group_) group_->setVisible(true);
}

void Score::hide() {
  if (group_) group_->setVisible(false);
}

bool Score::shown() const { return group_ && group_->isVisible(); }

void Score::resetDisplay() {
  displayed_ = 0;
  if (scoreText_) scoreText_->setText("0");
}

// One point per tick, so a gain of 100 takes about 3 seconds to show. The real score in gameVars
// is never delayed by this.
void Score::countUp() {
  const long target = app_.gameVars.score;
  if (displayed_ < target) {
    ++displayed_;
  } else if (displayed_ > target) {
    displayed_ = target;  // the run started over; never count down one by one
  } else {
    return;
  }
  if (scoreText_) scoreText_->setText(std::to_string(displayed_));
}

int Score::addPoints(long points) {
  if (points <= 0) return multiplier_.step();  // not a pickup
  // The gain is registered first, so a pickup that raises the step is already paid at the new one.
  const int step = multiplier_.gain(points, app_.engine.clock().nowMs());
  GameVars& vars = app_.gameVars;
  vars.score += points * step;
  // Skill counts the bare points, capped at 2 and without the multiplier: 5 points at step 3 add
  // 15 to the score but 2 to the skill score.
  vars.skillScore += static_cast<long>(clamp(static_cast<double>(points), 0, 2));
  const auto milestone = milestoneAtOrBelow(vars.score);
  // Comparing with the last milestone keeps a popup from repeating on each pickup. When there is
  // no milestone the memory is cleared silently, so a new run can show the same ones again.
  if (milestone != shownMilestone_) {
    shownMilestone_ = milestone;
    if (milestone) showMilestonePopup(*milestone);
  }
  return step;
}

// The display is updated before the multiplier advances, so a step change made by frame() reaches
// the labels, spots and popup on the next frame, while the fill bar shows the new state at once.
void Score::frameUpdate() {
  updateDisplay();
  multiplier_.frame(app_.engine.clock().nowMs());
  if (fillBar_) {
    fillBar_->setVisible(multiplier_.fillVisible());
    if (multiplier_.fillVisible()) fillBar_->setYScale(multiplier_.fillFraction());
  }
}

void Score::updateDisplay() {
  const int n = multiplier_.step();
  if (n != Multiplier::stepOf(shownValue_)) {
    const GameSettings& gs = app_.gameSettings;
    for (auto& label : labels_) label->setAlpha(gs.number("offAlpha"));
    // The value remembered from the last call is compared with the new step, so only a rise from
    // below it is celebrated. Falling back to step 1 moves the labels and spots without popup or
    // sound. Step 3 plays multiplier02.
    if (n > 1 && shownValue_ < n) {
      showMultiplierPopup(n);
      app_.sounds.play("multiplier0" + std::to_string(n - 1));
    }
    app_.print("NEW MULTIPLIER: " + std::to_string(n));
    const auto index = static_cast<std::size_t>(std::max(n, 1) - 1);
    if (index < labels_.size()) labels_[index]->setAlpha(gs.number("onAlpha"));
    // The spots light up to the step reached, so a jump of two steps in one frame still reads
    // as a full column.
    for (std::size_t i = 0; i < brightSpots_.size(); ++i) brightSpots_[i]->setVisible(i <= index);
  }
  // Stored on each call, not just when the step changes, because the next call derives both the
  // old step and the direction from it.
  shownValue_ = multiplier_.value();
}

// Everything is scheduled at once, with the delays counted from the start: the popup overshoots to
// 1.2 by 125 ms, settles at 1.0 by 250 ms, and from stayMs swells again, shrinks and fades within
// 250 ms. A stay of 1000 ms therefore ends at about 1250 ms. Stays must exceed 250 ms, or the
// entrance and exit would drive the same properties together.
void Score::animatePopup(const std::shared_ptr<qv::DisplayObject>& popup, double stayMs) {
  auto& tr = app_.engine.transitions();
  popup->setScale(0.1);
  popup->setAlpha(0.01);
  // The callbacks hold the popup weakly, so they do not keep it alive, and they stop the chain if
  // it was removed in the meantime.
  std::weak_ptr<qv::DisplayObject> weak = popup;
  tr.to(popup, {.alpha = 1.0}, {.timeMs = 250});
  tr.to(popup, {.xScale = 1.2, .yScale = 1.2},
        {.timeMs = 125, .easing = qv::Easing::OutQuad, .onComplete = [this, weak] {
           if (auto p = weak.lock(); p && !p->isRemoved())
             app_.engine.transitions().to(p, {.xScale = 1.0, .yScale = 1.0},
                                          {.timeMs = 125, .easing = qv::Easing::InOutQuad});
         }});
  tr.to(popup, {.alpha = 0.01}, {.delayMs = stayMs, .timeMs = 250});
  tr.to(popup, {.xScale = 1.2, .yScale = 1.2},
        {.delayMs = stayMs, .timeMs = 125, .easing = qv::Easing::OutQuad,
         .onComplete = [this, weak] {
           auto p = weak.lock();
           if (!p || p->isRemoved()) return;
           app_.engine.transitions().to(
               p, {.xScale = 0.1, .yScale = 0.1},
               {.timeMs = 125, .easing = qv::Easing::InOutQuad, .onComplete = [weak] {
                  if (auto q = weak.lock()) q->removeSelf();
                }});
         }});
}

// Drawn in the background layer, so it appears behind the gameplay and moves with the camera and
// shake, unlike the meter in the gui.
void Score::showMultiplierPopup(int step) {
  if (!layers_.background) return;
  auto popup = makeText(std::to_string(step) + "x", kMultiplierPopupSize);
  popup->name = "multiplierPopup";
  popup->setPosition(app_.env.C.x, app_.env.C.y + 15);
  layers_.background->insert(popup);
  animatePopup(popup, kMultiplierPopupStayMs);
}

// The group is what gets scaled, so the text's offset of 5 inside it shrinks and grows along with
// the figure.
void Score::showMilestonePopup(long milestone) {
  if (!layers_.background) return;
  auto group = std::make_shared<qv::Group>();
  group->name = "milestonePopup";
  group->setPosition(app_.env.C.x, app_.env.C.y - 50);
  auto text = makeText(std::to_string(milestone), kMilestonePopupSize);
  text->setPosition(0, 5);
  group->insert(text);
  layers_.background->insert(group);
  animatePopup(group, kMilestonePopupStayMs);
  app_.sounds.play("medal0" + std::to_string(app_.engine.random().between(1, 2)));
}

// Hands over the running total, not the gain since the last sample.
void Score::skillSample() { skill_.sample(app_.gameVars.skillScore); }

// Writes and logs only when the level differs, so repeated calls at a steady rate leave gameVars
// untouched.
void Score::updatePlayerSkill() {
  GameVars& vars = app_.gameVars;
  const int level = SkillEstimate::levelFor(skill_.rate(), vars.playerSkill);
  if (level != vars.playerSkill) {
    vars.playerSkill = level;
    app_.print("SKILL CHANGED TO " + std::to_string(level));
  }
}

}  // namespace quorvel
