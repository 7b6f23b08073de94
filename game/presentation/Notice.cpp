/*
 * Builds a translated message as a panel with a label on the stage and runs two timers for it: one
 * repeats to keep it in front, one takes it down. Save results and refused packs all reach the
 * screen through show(), which first clears the previous notice, so one group and one pair of
 * timers exist at a time. The save counters live apart from the display, and state() reports both.
 */
#include "game/presentation/Notice.h"

#include <algorithm>

#include "engine/display/Display.h"
#include "engine/display/Group.h"
#include "engine/display/RectShape.h"
#include "engine/display/Text.h"
#include "game/app/App.h"
#include "game/presentation/Languages.h"

namespace quorvel {

namespace {

constexpr double kMargin = 8;       // content units from the top edge
constexpr double kSideRoom = 58;    // the corner buttons of the menus stay clear
constexpr double kPadding = 8;      // between the panel's edge and the text
constexpr double kFontSize = 13;
constexpr double kFrontEveryMs = 100;  // a scene entered meanwhile must not cover it

}  // namespace

Notice::Notice(App& app) : app_(app) {}

Notice::~Notice() { hide(); }

bool Notice::visible() const { return group_ && !group_->isRemoved(); }

void Notice::hide() {
  if (hideTimer_) app_.engine.timers().cancel(hideTimer_);
  if (frontTimer_) app_.engine.timers().cancel(frontTimer_);
  // Zero means no timer is pending, which makes a second hide() harmless.
  hideTimer_ = frontTimer_ = 0;
  if (group_ && !group_->isRemoved()) group_->removeSelf();
  group_.reset();
}

void Notice::show(const std::string& phrase, const std::string& detail) {
  hide();
  text_ = app_.languages.get(phrase);
  if (!detail.empty()) text_ += "\n" + detail;
  // The history keeps each notice, including those replaced before their time ran out.
  shown_.push_back(text_);
  app_.print("Notice: " + text_);

  const Env& env = app_.env;
  const double width = env.W - 2 * kSideRoom;
  group_ = std::make_shared<qv::Group>();
  group_->name = "notice";
  qv::TextOptions t;
  t.text = text_;
  t.font = env.font.bold;
  t.fontSize = kFontSize;
  // The text wraps inside both the side room and the padding: a screen 480 wide gives a panel of
  // 364 and text of 348.
  t.width = width - 2 * kPadding;
  t.align = qv::TextAlign::Center;
  t.color = {1.f, 1.f, 1.f, 1.f};
  auto label = app_.engine.display().newText(t);
  label->name = "noticeText";
  // Even a label with no height gets a panel of 13 + 16 = 29 units.
  const double height = std::max(kFontSize, label->height()) + 2 * kPadding;
  auto panel = qv::newRect(width, height);
  panel->name = "noticePanel";
  panel->setFillColor(0.f, 0.f, 0.f, 0.75f);
  group_->insert(panel);
  group_->insert(label);
  group_->setPosition(env.C.x, env.T + kMargin + height / 2);
  app_.engine.stage().insert(group_);

  // The repeating timer holds only a weak pointer, so it does not keep a dropped group alive.
  std::weak_ptr<qv::Group> weak = group_;
  frontTimer_ = app_.engine.timers().after(kFrontEveryMs, [weak] {
    if (auto g = weak.lock(); g && !g->isRemoved()) g->toFront();
  }, qv::Timers::kForever);
  // This callback uses the Notice itself, so it must be cancelled before the object goes; the
  // destructor does that through hide().
  hideTimer_ = app_.engine.timers().after(kShowMs, [this] {
    // The timer is already firing, so its id is cleared first and hide() does not cancel it.
    hideTimer_ = 0;
    hide();
  });
}

void Notice::saveFailed(const std::string& store, const std::string& why) {
  // Count and reason are updated before the early return, so silent failures still reach state():
  // three in a row show one notice but count 3.
  ++failedSaves_;
  lastSaveError_ = store + ": " + why;
  if (saveTold_) return;
  saveTold_ = true;
  show(kSaveFailed);
}

// The last reason is kept, so state() can still give it beside a count of 0.
void Notice::saveSucceeded() {
  saveTold_ = false;
  failedSaves_ = 0;
}

// show() leaves its detail untranslated, so the title is looked up here.
void Notice::packRefused(const std::string& title) { show(kPackRefused, app_.languages.get(title)); }

nlohmann::json Notice::state() const {
  return {{"showing", visible() ? nlohmann::json(text_) : nlohmann::json(nullptr)},
          {"shown", shown_},
          {"failedSaves", failedSaves_},
          {"lastSaveError", lastSaveError_.empty() ? nlohmann::json(nullptr) : nlohmann::json(lastSaveError_)}};
}

}  // namespace quorvel
