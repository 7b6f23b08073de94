#pragma once
// `characterIcon`: a small, self-contained picture of one character for menus: the character's
// body with its face (made for icon use), a disc-shaped backing, its name underneath, an idle
// look-around, and pop and select reactions. The group's origin is the icon's centre; the body
// sits 10 units above it at scale 0.85, the name 45 units below.
//
// A locked icon shows a white silhouette without a face, and "?" for a name. A secret character
// (one with an unlock trigger) has a shining backing instead of the plain disc.

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Timers.h"
#include "engine/core/Transitions.h"
#include "engine/display/Geometry.h"
#include "engine/display/Group.h"

namespace qv {
class Text;
}

namespace quorvel {

struct App;
class CharacterBody;

struct CharacterIconOptions {
  std::string name{};            // a roster name
  bool unlocked = true;          // shown as unlocked (face, colours, its own name)
  bool noBack = false;           // hide the backing
  double fontSize = 11;          // the name's size, content units
  qv::Vec2 textOffset{0, 0};     // shift of the name, content units
  double textWidth = 200;        // the name's box, content units
  // A locked icon's white silhouette waits for showSilhouette() (a long list gives it to the
  // icons it is about to show, and takes it back from those far from view): until then, and
  // after, the body's art is hidden.
  bool silhouetteLater = false;
};

class CharacterIcon : public qv::Group {
 public:
  static constexpr double kBodyScale = 0.85;
  static constexpr double kBodyY = -10;        // the body above the icon's centre
  static constexpr double kNameY = 45;         // the name below it
  static constexpr double kShineY = 8;         // the secret character's backing
  static constexpr double kDiscScale = 0.7;    // the ordinary backing
  static constexpr double kLookMinMs = 1000, kLookMaxMs = 2000;  // the look timer's period
  static constexpr double kPopLegMs = 100;     // scalePop: each of its two legs
  static constexpr double kSelectLegMs = 50;   // select: each of its two legs
  static constexpr const char* kLockedName = "?";

  // The app is not owned and outlives the icon. The caller inserts and places it.
  static std::shared_ptr<CharacterIcon> create(App& app, CharacterIconOptions options);

  // The character blinks and looks at the angle (degrees), or straight ahead without one.
  void setLookAngle(std::optional<double> angleDegrees = std::nullopt);
  // The shown name: the character's name, or "?" for a locked icon.
  const std::string& getName() const { return shownName_; }
  void showText(bool on);
  // The body's scale x1.1 at once, to 1.2 over 100 ms (out-quad), back to 0.85 over 100 ms
  // (in-out-quad).
  void scalePop();
  // The "negative" voice, a talking mouth, a look straight ahead, and a pop relative to the
  // body's resting scale s: s x1.1 at once, s x1.2 over 50 ms (out-quad), s over 50 ms.
  void select();
  // A locked icon built with silhouetteLater: its white silhouette is made now and shown (on),
  // or let go for the hidden art again (off). Nothing otherwise, nor once the body was
  // unlocked (its coloured art stays).
  void showSilhouette(bool on = true);
  bool silhouetteWaiting() const;
  // Stops the look timer and destroys the body (an icon dropped without it stops too: its
  // timer and pops belong to it); the group stays where its owner put it until
  // the owner removes it. Safe to call twice.
  void destroy();

  // What screens and tests look at.
  const std::string& characterName() const { return options_.name; }
  bool unlocked() const { return options_.unlocked; }
  bool isSecret() const { return secret_; }
  const std::shared_ptr<CharacterBody>& character() const { return body_; }
  const std::shared_ptr<qv::Group>& backing() const { return backing_; }
  const std::shared_ptr<qv::Text>& nameText() const { return text_; }
  double lookPeriodMs() const { return lookPeriodMs_; }
  bool destroyed() const { return destroyed_; }

  // Use create(); public only for std::make_shared.
  CharacterIcon(App& app, CharacterIconOptions options);

 private:
  void build();
  void buildBacking();
  void startLookTimer();
  // Runs a two-leg pop of the body: `first` at once, then `peak` over legMs, then `rest`.
  void pop(double first, double peak, double rest, double legMs);
  void cancelPop();

  App& app_;
  CharacterIconOptions options_;
  std::string shownName_;
  bool secret_ = false;
  bool destroyed_ = false;
  std::shared_ptr<CharacterBody> body_;
  // silhouetteLater: the hidden art that stands in, and the silhouette while it is shown.
  std::weak_ptr<qv::DisplayObject> standIn_, white_;
  std::shared_ptr<qv::Group> backing_;
  std::shared_ptr<qv::Text> text_;
  double lookPeriodMs_ = 0;
  qv::Timers::Id lookTimer_ = 0;
  qv::Transitions::Id popTransition_ = 0;
  bool popping_ = false;
  double restScale_ = kBodyScale;  // the scale a running pop settles at
};

}  // namespace quorvel
