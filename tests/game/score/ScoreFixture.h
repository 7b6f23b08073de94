#pragma once
// The game scene at its home menu on the virtual clock, with the score, the stars and the
// power-ups of that creation at hand.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/Sound.h"
#include "engine/display/Group.h"
#include "engine/display/Text.h"
#include "engine/scene/SceneManager.h"
#include "game/gameplay/Gameplay.h"
#include "game/state/GameVars.h"
#include "tests/game/GameFixture.h"

namespace quorvel::test {

class ScoreFixture : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    launch();
    h().advance(5100);
    ASSERT_EQ(scene(), "gameplay");
    ASSERT_NE(game().score(), nullptr);
    ASSERT_NE(game().pickups(), nullptr);
    ASSERT_NE(game().powerUps(), nullptr);
  }

  Gameplay& game() { return *static_cast<Gameplay*>(h().engine().scenes().current()); }
  Score& score() { return *game().score(); }
  Pickups& pickups() { return *game().pickups(); }
  PowerUps& powerUps() { return *game().powerUps(); }
  GameVars& vars() { return app().gameVars; }
  const Layers& layers() { return game().layers(); }

  bool logged(const std::string& fragment) { return h().engine().log().contains(fragment); }

  // The names of the sounds on every channel now (file names without folder or extension).
  std::vector<std::string> soundsPlaying() {
    std::vector<std::string> names;
    for (int ch = 1; ch <= qv::Audio::kChannels; ++ch)
      if (auto s = h().engine().audio().soundOn(ch))
        names.push_back(std::filesystem::path(s->path()).stem().string());
    return names;
  }
  bool playing(const std::string& prefix) {
    for (const auto& n : soundsPlaying())
      if (n.rfind(prefix, 0) == 0) return true;
    return false;
  }

  // The live children of a layer with that name.
  std::vector<std::shared_ptr<qv::DisplayObject>> named(const std::shared_ptr<qv::Group>& layer,
                                                        const std::string& name) {
    std::vector<std::shared_ptr<qv::DisplayObject>> out;
    if (!layer) return out;
    for (const auto& c : layer->children())
      if (c->name == name && !c->isRemoved()) out.push_back(c);
    return out;
  }
};

}  // namespace quorvel::test
