/*
 * Draws a ruler that sets the player's best against one friend's score and can count the player's
 * marker up to a new score. The friend is picked first, the ruler's range is derived from that
 * choice, and xOf then maps scores to positions for both markers. create() is the way in: it
 * gathers the scores and calls build(), which the later calls rely on. animate() runs on two
 * timers in turn, the count and then the blink, and stopCount() ends either one.
 */
#include "game/screens/HighScoreScale.h"

#include <algorithm>
#include <cmath>

#include "engine/display/Display.h"
#include "engine/display/Text.h"
#include "game/app/App.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/Languages.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"
#include "game/state/GameVars.h"
#include "game/state/PlayerData.h"

namespace quorvel {

namespace {

// Round to a multiple of step, down here and up in ceilTo: with a step of 20, 137 gives 120 and
// 140. Exact multiples stay as they are.
long floorTo(long v, long step) { return static_cast<long>(std::floor(static_cast<double>(v) / step)) * step; }
long ceilTo(long v, long step) { return static_cast<long>(std::ceil(static_cast<double>(v) / step)) * step; }

// Code points, so a name is never cut inside a character.
std::size_t utf8Length(const std::string& s) {
  // Bytes of the form 10xxxxxx continue a character, so only the other bytes are counted.
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
std::string utf8Prefix(const std::string& s, std::size_t count) {
  std::size_t n = 0, i = 0;
  for (; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      // Stops at the first byte of the next character, which keeps the last one's continuation
      // bytes. A shorter string comes back whole.
      if (n == count) break;
      ++n;
    }
  }
  return s.substr(0, i);
}

}  // namespace

// Picks the nearest friend strictly above the player, or the best friend when nobody is above.
// With friends at 40 and 90, a player at 40 gets 90, and a player at 90 is already ahead. With no
// friends the default target is returned.
ScaleTarget scaleTarget(long me, const std::vector<FriendScore>& friends) {
  ScaleTarget t;
  if (friends.empty()) return t;
  std::vector<FriendScore> sorted = friends;
  // The sort is stable, so among friends with equal scores the order of the list decides who is
  // named.
  std::stable_sort(sorted.begin(), sorted.end(), [](const FriendScore& a, const FriendScore& b) { return a.score < b.score; });
  if (me >= sorted.back().score) {
    t.name = sorted.back().name;
    t.score = sorted.back().score;
    t.ahead = true;
    return t;
  }
  for (const auto& f : sorted)
    if (f.score > me) {
      t.name = f.name;
      t.score = f.score;
      break;
    }
  return t;
}

// The margins are wider than the rounding, so both scores fall inside the range. Behind, 130
// against 175 gives 120..180 and then 20..230. Ahead, 130 against 121 first gives 140..120, the
// wrong way round, and the margins turn it into 40..170.
ScaleRange scaleRange(long me, const ScaleTarget& target) {
  ScaleRange r;
  if (target.ahead) {
    r.lo = ceilTo(target.score, 20);
    r.hi = floorTo(me, 20);
  } else {
    r.lo = floorTo(me, 20);
    r.hi = ceilTo(target.score, 20);
  }
  r.lo = std::max(0L, r.lo - 100);
  r.hi = r.hi + 50;
  return r;
}

// The limit counts characters, not bytes: twelve two-byte letters take 24 bytes and stay whole,
// while a thirteenth is replaced by the dots.
std::string shortenName(const std::string& name) {
  // A name that fits in the twelve characters a shortened one keeps is shown whole: cutting
  // it would only add the dots.
  if (utf8Length(name) <= kNameKeep) return name;
  return utf8Prefix(name, kNameKeep) + ". . .";
}

HighScoreScale::HighScoreScale(App& app, long me, long newScore, ScaleTarget target)
    : app_(app), me_(me), new_(newScore), target_(std::move(target)) {
  range_ = scaleRange(me_, target_);
  ticks_ = static_cast<int>(std::lround((app_.env.W - 162) / kTickGap));
  // On a narrow display the rounding could give zero or less; at least one tick is kept.
  if (ticks_ < 1) ticks_ = 1;
}

std::shared_ptr<HighScoreScale> HighScoreScale::create(App& app, const FriendsEntry& data, const std::string& kind) {
  // A null result means there is no friend to compare with, so callers must test for it.
  if (data.friends.empty()) return nullptr;
  auto& s = app.playerData.settings();
  // Any kind other than "Today" reads the all-time best.
  const long me = static_cast<long>(s.getNumber(kind == "Today" ? "dailyHighScore" : "score"));
  const long fresh = std::max(data.myNew, app.gameVars.score);
  auto scale = std::make_shared<HighScoreScale>(app, me, fresh, scaleTarget(me, data.friends));
  scale->name = "highScoreScale" + kind;
  scale->build(kind);
  return scale;
}

// A linear map: range_.lo lands on kX0 and range_.hi at length() beyond it, so 125 on a range of
// 20..230 sits halfway. Values outside the range are not held back here. An empty range gives kX0
// instead of dividing by zero.
double HighScoreScale::xOf(double value) const {
  const double span = static_cast<double>(range_.hi - range_.lo);
  if (span <= 0) return kX0;
  return kX0 + length() * (value - static_cast<double>(range_.lo)) / span;
}

void HighScoreScale::build(const std::string&) {
  const Env& env = app_.env;
  const qv::Color text = app_.colorSchemes.get("text");
  qv::Random& random = app_.engine.random();
  auto marker = app_.spriteManager.getSprite("characterMarker");
  marker->setPosition(116, 36);
  insert(marker);
  for (int k = 1; k <= ticks_; ++k) {
    auto tick = app_.spriteManager.getSprite(random.between(1, 2) == 1 ? "scaleMarker01" : "scaleMarker02");
    tick->setPosition(kX0 + kTickGap * (k - 1), kRulerY);
    insert(tick);
  }
  auto label = [&](const std::string& font) {
    qv::TextOptions o;
    o.font = font;
    o.fontSize = 12;
    o.color = text;
    return app_.engine.display().newText(o);
  };
  // The player's marker: the text with the arrow below it, standing on its bottom centre.
  meMarker_ = std::make_shared<qv::Group>();
  meMarker_->name = "scaleMe";
  meLabel_ = label(env.font.bold);
  meLabel_->setAnchor(0.5, 1);
  meLabel_->setY(-12);
  meMarker_->insert(meLabel_);
  auto meArrow = app_.spriteManager.getSprite("scaleArrow");
  meArrow->setAnchor(0.5, 1);
  meMarker_->insert(meArrow);
  insert(meMarker_);
  // The friend's marker: the arrow turned over, above the text.
  friendMarker_ = std::make_shared<qv::Group>();
  friendMarker_->name = "scaleFriend";
  friendLabel_ = label(env.font.bold);
  friendLabel_->setAnchor(0.5, 1);
  friendLabel_->setText(shortenName(target_.name) + " " + std::to_string(target_.score));
  friendMarker_->insert(friendLabel_);
  auto friendArrow = app_.spriteManager.getSprite("scaleArrow");
  friendArrow->setRotation(180);
  // The text has to be set before this, as the arrow's height is taken from the label's measured
  // bounds.
  friendArrow->setY(-friendLabel_->localBounds().h - 8);
  friendMarker_->insert(friendArrow);
  friendMarker_->setPosition(xOf(static_cast<double>(target_.score)), kFriendY);
  // The marker must already be in place, because the shift is worked out from its x.
  keepOnScreen(*friendLabel_, friendMarker_->x());
  insert(friendMarker_);
  auto hi = label(env.font.reserve);
  hi->setAnchor(0, 0.5);
  hi->setText(std::to_string(range_.hi));
  hi->setPosition(kX0 + length(), 36);
  insert(hi);
  // Fills in and places the player's marker, which has had no text or position until now.
  resetPos();
}

std::string HighScoreScale::meText() const { return meLabel_ ? meLabel_->text() : ""; }
std::string HighScoreScale::friendText() const { return friendLabel_ ? friendLabel_->text() : ""; }

void HighScoreScale::keepOnScreen(qv::Text& label, double markerX) const {
  // The arrow stays on its score; the words beside it slide in from an edge they would cross
  // (a friend near the ruler's end with a long name ran off the screen).
  const double half = label.width() / 2;
  const double left = kEdgeRoom, right = app_.env.W - kEdgeRoom;
  double shift = 0;
  // With a right limit of 310, a marker at 290 and a half width of 50, the label moves by -30. The
  // left edge is tested last with that shift included, so a label too wide for both edges keeps
  // its start visible.
  if (markerX + half > right) shift = right - (markerX + half);
  if (markerX - half + shift < left) shift = left - (markerX - half);
  label.setX(shift);
}

// Puts the marker back on the stored best, which is also where each animation starts.
void HighScoreScale::resetPos() {
  if (!meMarker_) return;
  meLabel_->setText(app_.languages.get("ME") + " " + std::to_string(me_));
  meMarker_->setPosition(xOf(static_cast<double>(me_)), kMeY);
  keepOnScreen(*meLabel_, meMarker_->x());
}

// Safe to call with nothing running, since 0 stands for no timer. The marker is shown again
// because a blink may be cut off while it is hidden.
void HighScoreScale::stopCount() {
  if (countTimer_) app_.engine.timers().cancel(countTimer_);
  if (blinkTimer_) app_.engine.timers().cancel(blinkTimer_);
  countTimer_ = blinkTimer_ = 0;
  if (meMarker_) meMarker_->setVisible(true);
}

// Runs only when the new score beats the stored best. A running count is stopped first, so two
// timers never move the same marker. The scale must be held by a shared_ptr, as shared_from_this()
// supplies the timers' owner.
void HighScoreScale::animate() {
  if (new_ <= me_ || !meMarker_) return;
  stopCount();
  resetPos();
  const long change = new_ - me_;
  const long step = change < 20 ? 1 : 3;
  // Rounds up so the last, partial step gets its tick: a change of 50 in steps of 3 takes 17
  // ticks, and the cap in the callback turns 51 into 50. A change of 19 takes 19 single steps.
  const int ticks = static_cast<int>((change + step - 1) / step);
  // The progress lives on the heap because the callback runs after this function has returned and
  // must keep its values between ticks.
  auto counted = std::make_shared<long>(0);
  auto left = std::make_shared<int>(ticks);
  auto self = std::static_pointer_cast<HighScoreScale>(shared_from_this());
  countTimer_ = app_.engine.timers().after(self, kCountMs, [this, counted, left, change, step] {
    *counted = std::min(change, *counted + step);
    const long v = me_ + *counted;
    meLabel_->setText(app_.languages.get("ME") + " " + std::to_string(v));
    // The range was built from the old best, so a much higher new score would run past the ruler.
    // The marker stops 5 short of its end while the text goes on counting.
    meMarker_->setX(std::clamp(xOf(static_cast<double>(v)), 0.0, kX0 + length() - 5));
    keepOnScreen(*meLabel_, meMarker_->x());
    // The last tick starts the blink in place of the progress sound.
    if (--*left == 0) {
      auto self2 = std::static_pointer_cast<HighScoreScale>(shared_from_this());
      blinkTimer_ = app_.engine.timers().after(self2, kBlinkMs, [this] {
        meMarker_->setVisible(!meMarker_->isVisible());
      }, kBlinks);
    } else {
      app_.sounds.play("progress01");
    }
  }, ticks);
}

}  // namespace quorvel
