#pragma once
// A fresh App on the virtual clock with the generated sprites, sounds, voices and roster, and a
// small playfield of its own on the stage (background, gameplay, foreground, gui), so a
// character can be made and watched without a game scene around it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/display/Group.h"
#include "engine/display/RectShape.h"
#include "engine/physics/Physics.h"
#include "game/app/App.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterEye.h"
#include "game/characters/Objects.h"
#include "game/gameplay/Layers.h"
#include "game/presentation/PositionalAudio.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"
#include "game/state/GameVars.h"
#include "tests/support/Harness.h"

namespace quorvel::test {

class CharacterFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qv::test::shareDir().empty()) GTEST_SKIP() << "no generated assets";
    harness_ = std::make_unique<qv::test::Harness>();
    AppConfig config;
    config.shareDir = qv::test::shareDir();
    app_ = std::make_unique<App>(harness_->engine(), config);
    app_->positionalAudio.install();
    app_->sounds.init();
    app_->sounds.loadSounds();
    app_->spriteManager.init();
    app_->gameVars.init();
    ASSERT_TRUE(app_->objects.loadData());

    qv::Group& stage = harness_->engine().stage();
    sky_ = qv::newRect(app_->env.W * 2, app_->env.H * 2);
    sky_->setTint(0.55f, 0.78f, 0.95f);
    sky_->setPosition(app_->env.C.x, app_->env.C.y);
    stage.insert(sky_);
    for (auto* g : {&layers_.background, &layers_.gameplay, &layers_.foreground, &layers_.gui}) {
      *g = std::make_shared<qv::Group>();
      stage.insert(*g);
    }
    // The world stands still unless a test starts it, so a character stays where it is put.
    physics().setGravity(0, 38);
  }
  void TearDown() override {
    blades_.clear();
    app_.reset();  // the App goes before the engine it runs on
    harness_.reset();
  }

  // A character in the playfield at (x, y); the blades it watches are blades_ unless `walk`.
  std::shared_ptr<CharacterBody> make(const std::string& name, CharacterOptions o = {},
                                      double x = 160, double y = 240, bool walk = false) {
    o.layers = &layers_;
    if (!walk) o.findBlades = [this] { return blades_; };
    auto body = CharacterBody::createObject(*app_, name, o);
    layers_.gameplay->insert(body);
    body->setPosition(x, y);
    return body;
  }

  qv::test::Harness& h() { return *harness_; }
  App& app() { return *app_; }
  qv::Physics& physics() { return harness_->engine().physics(); }
  qv::Audio& audio() { return harness_->engine().audio(); }

  std::unique_ptr<qv::test::Harness> harness_;
  std::unique_ptr<App> app_;
  Layers layers_;
  std::shared_ptr<qv::RectShape> sky_;
  std::vector<qv::Vec2> blades_;  // playfield positions of the blades in play
};

}  // namespace quorvel::test
