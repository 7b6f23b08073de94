/*
 * Plays a timed splash from two timers tied to one group: build() lays out the backdrop and
 * message and schedules both, and the later timer starts the way out and calls back. The timers
 * hold the splash weakly, so the caller must keep the returned pointer until 3000 ms; if it is
 * released earlier, the timers still pending do nothing and done is not called. The closing
 * animations hold only the app and weak groups, so they can finish without the splash.
 */
#include "game/screens/SecretSplash.h"

#include "engine/display/Display.h"
#include "engine/display/RectShape.h"
#include "engine/display/Text.h"
#include "game/app/App.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/Languages.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"

namespace quorvel {

std::shared_ptr<SecretSplash> SecretSplash::create(App& app, qv::Group& parent, std::function<void()> done) {
  // build() needs an object already owned by a shared_ptr, since weak_from_this() is empty before
  // that. Called from the constructor, it would leave both timers with nothing to lock.
  auto splash = std::make_shared<SecretSplash>(app);
  splash->build(parent, std::move(done));
  return splash;
}

void SecretSplash::build(qv::Group& parent, std::function<void()> done) {
  const Env& env = app_.env;
  auto& tr = app_.engine.transitions();
  auto& timers = app_.engine.timers();
  group_ = std::make_shared<qv::Group>();
  group_->name = "newMulpable";
  parent.insert(group_);
  app_.screenOpened("newMulpable", group_);

  // 1. The backdrop swallows touches and fades in.
  backdrop_ = qv::newRect(env.W, env.H);
  backdrop_->name = "secretBackdrop";
  backdrop_->setFillColor(app_.colorSchemes.get("bg01"));
  backdrop_->setPosition(env.C.x, env.C.y);
  backdrop_->setTouchHandler([](qv::TouchEvent&) { return true; });
  backdrop_->setAlpha(0.01);
  group_->insert(backdrop_);
  tr.to(backdrop_, {.alpha = kBackdropAlpha}, {.timeMs = kFadeMs});
  app_.sounds.play("pickup03");

  // 2. The message, hidden until it pops in.
  message_ = std::make_shared<qv::Group>();
  message_->name = "secretMessage";
  message_->setPosition(env.C.x, env.C.y);
  message_->setVisible(false);
  qv::TextOptions t;
  t.text = app_.languages.get("A SECRET MULPABLE IS REVEALED!!");
  t.font = env.font.bold;
  t.fontSize = kTextSize;
  // The words fill the frame's clear middle; a half-screen width wrapped them to four lines
  // that the frame cut. A language whose phrase is longer gets a smaller size, not a cut.
  t.width = kTextRoomW;
  t.align = qv::TextAlign::Center;
  t.color = app_.colorSchemes.get("text");
  // The size starts at 25 and drops by one until the wrapped text is at most 84 high. It stops at
  // 14 after at most 11 steps, even if the text is still taller.
  auto text = app_.engine.display().newText(t);
  text->name = "secretText";
  while (text->height() > kTextRoomH && text->fontSize() > kTextMinSize) text->setFontSize(text->fontSize() - 1);
  message_->insert(text);
  message_->insert(app_.spriteManager.getSprite("newMulpableContainer"));
  group_->insert(message_);

  std::weak_ptr<SecretSplash> weak = weak_from_this();
  // 3. At 1000 ms the message pops in.
  timers.after(group_, kShowMs, [weak] {
    auto self = weak.lock();
    if (!self) return;
    auto& m = self->message_;
    m->setVisible(true);
    self->app_.sounds.play("unlocked");
    // The scale runs from 0.1 to 1.1 in 100 ms and settles at 1.0 in another 50, so the message is
    // at rest from about 1150 ms.
    m->setScale(0.1);
    App* app = &self->app_;
    std::weak_ptr<qv::Group> wm = m;
    app->engine.transitions().to(m, {.xScale = 1.1, .yScale = 1.1},
                                 {.timeMs = 100, .easing = qv::Easing::OutQuad, .onComplete = [app, wm] {
                                    if (auto g = wm.lock())
                                      app->engine.transitions().to(g, {.xScale = 1.0, .yScale = 1.0},
                                                                   {.timeMs = 50, .easing = qv::Easing::InOutQuad});
                                  }});
  });
  // 4. At 3000 ms it goes, the backdrop fades and the caller carries on at once.
  timers.after(group_, kDoneMs, [weak, done] {
    auto self = weak.lock();
    if (!self) return;
    App* app = &self->app_;
    auto& m = self->message_;
    std::weak_ptr<qv::Group> wm = m;
    // Ends any scaling still running on the message, so that two transitions never drive its scale
    // at once.
    app->engine.transitions().cancelFor(m);
    app->engine.transitions().to(m, {.xScale = 1.1, .yScale = 1.1},
                                 {.timeMs = 50, .easing = qv::Easing::InOutQuad, .onComplete = [app, wm] {
                                    if (auto g = wm.lock())
                                      app->engine.transitions().to(g, {.xScale = 0.01, .yScale = 0.01},
                                                                   {.timeMs = 100, .easing = qv::Easing::OutQuad,
                                                                    .onComplete = [wm] {
                                                                      if (auto h = wm.lock()) h->setVisible(false);
                                                                    }});
                                  }});
    // The fade ends near 4000 ms, well after done has run. A weak group lets the removal work if
    // the splash has been released by then, and skips it if the group is gone too.
    std::weak_ptr<qv::Group> wg = self->group_;
    app->engine.transitions().to(self->backdrop_, {.alpha = 0.01},
                                 {.timeMs = kFadeMs, .onComplete = [wg] {
                                    if (auto g = wg.lock()) g->removeSelf();
                                  }});
    // Runs last, with the way out already under way. The local self keeps the splash alive through
    // the call even if done drops the caller's pointer.
    if (done) done();
  });
}

}  // namespace quorvel
