#pragma once
// The game as the runner runs it: makes the App, registers the scenes, runs the start-up
// sequence, and answers the runner's state and setting requests.

#include <memory>
#include <string>

#include "engine/runner/Game.h"
#include "game/app/App.h"
#include "game/app/Autoplay.h"

namespace quorvel {

class QuorvelGame : public qv::Game {
 public:
  explicit QuorvelGame(AppConfig config) : config_(std::move(config)) {}

  void start(qv::Engine& engine) override;
  void addState(nlohmann::json& state) override;
  std::string applySetting(const std::string& key, const std::string& value) override;
  void stop(qv::Engine& engine) override;
  void setAutoplay(bool on, const std::string& hands) override {
    autoplayOn_ = on;
    autoplayHands_ = AutoplayHands::kindFromName(hands).value_or(AutoplayHands::Kind::Perfect);
  }
  std::optional<qv::Vec2> controllerPoint() override;
  // The splash logo.
  std::vector<std::string> firstFrameImages(const std::string& assetRoot) const override;

  App* app() { return app_.get(); }
  // The bot playing this game (--autoplay); null when a person plays.
  Autoplay* autoplay() { return autoplay_.get(); }

 private:
  AppConfig config_;
  std::unique_ptr<App> app_;
  bool autoplayOn_ = false;
  AutoplayHands::Kind autoplayHands_ = AutoplayHands::Kind::Perfect;
  std::unique_ptr<Autoplay> autoplay_;  // goes before the App it plays
};

}  // namespace quorvel
