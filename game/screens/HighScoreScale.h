#pragma once
// `highScoreScale`: a short ruler on the game-over panel that sets the player's best against
// the next friend to beat, from the friends' scores the leaderboard service fetched. The
// player's marker ("ME" and the best) sits above the ruler pointing down, the friend's marker
// (name and score) below pointing up, the ruler's upper bound at its right end. One scale per
// time scope: "Today" against the daily best, "AllTime" against the all-time best.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Timers.h"
#include "engine/display/Group.h"
#include "game/screens/ScoreBoard.h"

namespace qv {
class Text;
}

namespace quorvel {

struct App;

// The friend the player is measured against.
struct ScaleTarget {
  std::string name;  // "" when there is none
  long score = 0;
  bool ahead = false;  // the player's best is at or above every friend's
};
// The next friend above `me` (lowest first); the highest friend when none is above. A best
// level with the highest friend counts as ahead: nobody is left to beat.
ScaleTarget scaleTarget(long me, const std::vector<FriendScore>& friends);

struct ScaleRange {
  long lo = 0, hi = 0;
};
// The ruler's bounds, in steps of 20 with 100 below and 50 above.
ScaleRange scaleRange(long me, const ScaleTarget& target);

// A name longer than 10 characters: its first 12 characters and ". . .".
inline constexpr std::size_t kNameKeep = 12;  // characters of a long friend's name shown
std::string shortenName(const std::string& name);

class HighScoreScale : public qv::Group {
 public:
  static constexpr double kX0 = 132;          // the ruler's left end
  static constexpr double kEdgeRoom = 4;      // a marker's words keep this clear of the sides
  static constexpr double kTickGap = 10;
  static constexpr double kRulerY = 35;
  static constexpr double kMeY = 33;          // bottom of the player's marker
  static constexpr double kFriendY = 60;      // bottom of the friend's marker
  static constexpr double kCountMs = 10;
  static constexpr double kBlinkMs = 50;
  static constexpr int kBlinks = 20;

  // The scale of a time scope ("Today", "AllTime") in the panel's coordinates; null when the
  // data has no friends. The app is not owned.
  static std::shared_ptr<HighScoreScale> create(App& app, const FriendsEntry& data, const std::string& kind);

  // Puts the player's marker back at the position of "me".
  void resetPos();
  // Counts the player's marker from "me" up to "new"; nothing unless "new" is larger.
  void animate();

  long me() const { return me_; }
  long newScore() const { return new_; }
  const ScaleTarget& target() const { return target_; }
  const ScaleRange& range() const { return range_; }
  int ticks() const { return ticks_; }
  double length() const { return kTickGap * ticks_; }
  double xOf(double value) const;
  const std::shared_ptr<qv::Group>& meMarker() const { return meMarker_; }
  std::string meText() const;
  std::string friendText() const;

  HighScoreScale(App& app, long me, long newScore, ScaleTarget target);

 private:
  void keepOnScreen(qv::Text& label, double markerX) const;
  void build(const std::string& kind);
  void stopCount();

  App& app_;
  long me_, new_;
  ScaleTarget target_;
  ScaleRange range_;
  int ticks_ = 0;
  std::shared_ptr<qv::Group> meMarker_, friendMarker_;
  std::shared_ptr<qv::Text> meLabel_, friendLabel_;
  qv::Timers::Id countTimer_ = 0, blinkTimer_ = 0;
};

}  // namespace quorvel
