/*
 * Builds an overlay of a heading and one tip, then animates each text by its own timers.
 * Rules::create() picks the tip by ruleNumber_ and schedules both pop-ins; TipsOverlay::hide()
 * replaces them with pop-outs and calls advance() on the rules.
 */
#include "game/screens/Tips.h"

#include "engine/display/Display.h"
#include "engine/display/Text.h"
#include "game/app/App.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/Languages.h"
#include "game/presentation/Sounds.h"

namespace quorvel {

// Order and repeats matter because tips are picked by position: numbers 1 to 4 all give "Swipe to
// move!" and 10 gives the last entry. Each text is also the key for the language lookup.
const std::vector<std::string>& Rules::tips() {
  static const std::vector<std::string> list = {
      "Swipe to move!", "Swipe to move!", "Swipe to move!", "Swipe to move!",
      "Hold down for a high jump!", "Hold down for a high jump!", "Tap anywhere to jump!",
      "Stars give you points!", "A quick tap gives a small jump!", "QUORVEL"};
  return list;
}

std::shared_ptr<TipsOverlay> Rules::create() {
  const Env& env = app_.env;
  auto overlay = std::make_shared<TipsOverlay>(app_, *this);
  overlay->name = "rules";
  overlay->tipNumber_ = ruleNumber_;
  overlay->setPosition(env.C.x, env.T + kY);
  const qv::Color text = app_.colorSchemes.get("text");

  qv::TextOptions h;
  h.text = app_.languages.get("Protip:");
  h.font = env.font.bold;
  h.fontSize = kHeadingSize;
  h.width = kWidthShare * env.W;
  h.align = qv::TextAlign::Center;
  h.color = text;
  auto heading = app_.engine.display().newText(h);
  heading->name = "tipHeading";
  heading->setVisible(false);
  overlay->insert(heading);

  qv::TextOptions t = h;
  // ruleNumber_ counts from 1 and must stay within 1 to tips().size(). A 0 would turn into a huge
  // index, and operator[] does not check it.
  t.text = app_.languages.get(tips()[static_cast<std::size_t>(ruleNumber_ - 1)]);
  t.fontSize = kTipSize;
  auto tip = app_.engine.display().newText(t);
  tip->name = "tipText";
  tip->setAnchor(0.5, 0);  // its top edge below the heading's centre
  tip->setY(kTipBelowHeading);
  tip->setVisible(false);
  overlay->insert(tip);

  overlay->heading_ = heading;
  overlay->tip_ = tip;
  overlay->popIn(heading, TipsOverlay::kHeadingPopMs, "pop01");
  overlay->popIn(tip, TipsOverlay::kTipPopMs, "pop02");
  app_.screenOpened("rules", overlay);
  return overlay;
}

// The callback captures the app and a weak text instead of the overlay, so it needs neither to
// stay alive. sound is kept as a bare pointer until the timer fires, so pass a string literal.
void TipsOverlay::popIn(const std::shared_ptr<qv::DisplayObject>& text, double delayMs, const char* sound) {
  App& app = app_;
  std::weak_ptr<qv::DisplayObject> weak = text;
  app.engine.timers().after(text, delayMs, [&app, weak, sound] {
    auto t = weak.lock();
    if (!qv::alive(t)) return;
    app.sounds.play(sound);
    t->setVisible(true);
    t->setScale(1.1);
    app.engine.transitions().to(t, {.xScale = 1.2, .yScale = 1.2},
                                {.timeMs = kPopStepMs, .easing = qv::Easing::OutQuad, .onComplete = [&app, weak] {
                                   if (auto t2 = weak.lock())
                                     app.engine.transitions().to(t2, {.xScale = 1.0, .yScale = 1.0},
                                                                 {.timeMs = kPopStepMs, .easing = qv::Easing::InOutQuad});
                                 }});
  });
}

void TipsOverlay::popOut(const std::shared_ptr<qv::DisplayObject>& text, double delayMs) {
  App& app = app_;
  std::weak_ptr<qv::DisplayObject> weak = text;
  // A pop-in still waiting must not bring the text back.
  app.engine.timers().cancelFor(text);
  // Scheduled after the cancel above, which would otherwise drop this timer as well.
  app.engine.timers().after(text, delayMs, [&app, weak] {
    auto t = weak.lock();
    if (!qv::alive(t)) return;
    // A pop-in already under way would keep pulling the scale towards 1.2 or 1.0 against the
    // shrink.
    app.engine.transitions().cancelFor(t);
    t->setVisible(true);
    t->setScale(1.1);
    app.engine.transitions().to(t, {.xScale = 1.2, .yScale = 1.2},
                                {.timeMs = kPopStepMs, .easing = qv::Easing::OutQuad, .onComplete = [&app, weak] {
                                   auto t2 = weak.lock();
                                   if (!t2) return;
                                   app.engine.transitions().to(
                                       t2, {.xScale = 0.01, .yScale = 0.01},
                                       {.timeMs = kPopStepMs, .easing = qv::Easing::InOutQuad, .onComplete = [weak] {
                                          // The text leaves the display only here, two steps of
                                          // kPopStepMs after the delay has passed.
                                          if (auto t3 = weak.lock()) t3->removeSelf();
                                        }});
                                 }});
  });
}

// Clearing both pointers means a second call schedules no further pop-outs, but advance() runs on
// every call.
void TipsOverlay::hide() {
  if (heading_) popOut(heading_, kHeadingHideMs);
  if (tip_) popOut(tip_, kTipHideMs);
  heading_.reset();
  tip_.reset();
  rules_.advance();
}

}  // namespace quorvel
