#pragma once
// `deathScore`: the bonus sign of a death. Each award while the remains are shredded pops up
// "+" and the points above the screen centre and makes the score display bounce.
//
//   auto sign = DeathScoreSign::create(app, {.score = 10});  // on top of everything
//   ... sign->removeSelf();                                   // the caller removes it
// The sign stands 100 units above the screen centre whatever x and y it is given.

#include <memory>

#include "engine/display/Group.h"

namespace quorvel {

struct App;

struct DeathScoreOptions {
  long score = 10;
  double x = 0, y = 0;  // accepted and not used: the sign has one place
};

class DeathScoreSign : public qv::Group {
 public:
  static constexpr double kAboveCentre = 100;  // content units above the screen centre
  static constexpr double kTextOffsetX = 30;   // the text's centre right of the sprite's
  static constexpr double kFontSize = 45;
  static constexpr double kPopDelayMs = 50;

  // Creates the sign inside parent (the top of the display: the caller's interface layer);
  // without a parent it goes to the top of the engine's stage.
  static std::shared_ptr<DeathScoreSign> create(App& app, DeathScoreOptions options,
                                                qv::Group* parent = nullptr);

  const std::shared_ptr<qv::Group>& inner() const { return inner_; }
  const std::shared_ptr<qv::DisplayObject>& text() const { return text_; }

 private:
  DeathScoreSign() = default;
  std::shared_ptr<qv::Group> inner_;
  std::shared_ptr<qv::DisplayObject> text_;
};

}  // namespace quorvel
