// The character icon: locked and secret looks, the backing, the pop and select reactions on
// the transition clock, and the idle look-around.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/display/Sprite.h"
#include "engine/display/Text.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterEye.h"
#include "game/characters/Objects.h"
#include "game/screens/CharacterIcon.h"
#include "tests/game/screens/ScreensFixture.h"

namespace quorvel::test {
namespace {

// Checks how a character icon looks and reacts: which art its body shows, whether face, name and
// backing are visible, and how scale and eyes change with time. The make() helpers put each icon
// on the stage, and the body sprite's frame name tells the looks apart, since silhouette art has
// "White" in it. The timed tests start a reaction, advance the virtual clock and compare the scale
// at known moments. A frame lasts 1000/60 ms, so 50 ms are three frames and 100 ms are six.
constexpr double kFrameMs = 1000.0 / 60.0;

class CharacterIconTest : public ScreensFixture {
 protected:
  std::shared_ptr<CharacterIcon> make(CharacterIconOptions o) {
    auto icon = CharacterIcon::create(app(), o);
    icon->setPosition(160, 240);
    stage().insert(icon);
    return icon;
  }
  // Shorthand for tests that need only a name; the other options keep their defaults.
  std::shared_ptr<CharacterIcon> make(const std::string& name, bool unlocked = true) {
    CharacterIconOptions o;
    o.name = name;
    o.unlocked = unlocked;
    return make(o);
  }
  // A character whose record has an unlock trigger; "" when the roster has none.
  std::string secretName() {
    for (const auto& r : app().objects.objectData())
      if (r.unlock) return r.name;
    return "";
  }
  // The pops are measured on the character inside the icon, not on the icon itself.
  double scale(const CharacterIcon& icon) { return icon.character()->xScale(); }
};

TEST_F(CharacterIconTest, LockedIconIsAFacelessWhiteSilhouetteNamedQuestionMark) {
  auto locked = make("Banana", false);
  EXPECT_EQ(locked->getName(), "?");
  EXPECT_EQ(locked->nameText()->text(), "?");
  EXPECT_FALSE(locked->character()->faceRoot()->isVisible());
  // The body is held through a more general type, and the frame name can be read only from a
  // Sprite.
  auto* art = dynamic_cast<qv::Sprite*>(locked->character()->body.get());
  ASSERT_NE(art, nullptr);
  EXPECT_NE(art->frameName().find("White"), std::string::npos) << art->frameName();

  auto open = make("Banana", true);
  EXPECT_EQ(open->getName(), "Banana");
  EXPECT_EQ(open->nameText()->text(), "Banana");
  EXPECT_TRUE(open->character()->faceRoot()->isVisible());
}

TEST_F(CharacterIconTest, ALockedIconsSilhouetteCanWaitUntilAskedFor) {
  // Looks the body up again on each call, so the checks hold even if showing the silhouette or
  // unlocking puts another object in its place.
  auto art = [](CharacterIcon& icon) { return dynamic_cast<qv::Sprite*>(icon.character()->body.get()); };
  CharacterIconOptions o;
  o.name = "Banana";
  o.unlocked = false;
  o.silhouetteLater = true;
  auto later = make(o);
  EXPECT_TRUE(later->silhouetteWaiting());
  ASSERT_NE(art(*later), nullptr);
  EXPECT_FALSE(art(*later)->isVisible()) << "nothing shows until the silhouette is made";
  EXPECT_FALSE(later->character()->faceRoot()->isVisible());
  later->showSilhouette();
  EXPECT_FALSE(later->silhouetteWaiting());
  ASSERT_NE(art(*later), nullptr);
  EXPECT_TRUE(art(*later)->isVisible());
  EXPECT_NE(art(*later)->frameName().find("White"), std::string::npos) << art(*later)->frameName();

  // Let go: the hidden art again, and made again when asked.
  later->showSilhouette(false);
  EXPECT_TRUE(later->silhouetteWaiting());
  EXPECT_FALSE(art(*later)->isVisible());
  EXPECT_EQ(art(*later)->frameName().find("White"), std::string::npos);
  later->showSilhouette();
  EXPECT_TRUE(art(*later)->isVisible());
  EXPECT_NE(art(*later)->frameName().find("White"), std::string::npos);

  // Unlocked while it waited or while shown: the coloured art stays.
  auto shown = make(o);
  // The silhouette is made first and the character unlocked after it, so the later
  // showSilhouette(false) must neither hide the art nor go back to waiting.
  shown->showSilhouette();
  shown->character()->unlock();
  shown->showSilhouette(false);
  EXPECT_TRUE(art(*shown)->isVisible());
  EXPECT_EQ(art(*shown)->frameName().find("White"), std::string::npos);
  auto revealed = make(o);
  // The other order: unlocked before any silhouette was made, so the late request must show the
  // coloured art and not turn it white.
  revealed->character()->unlock();
  revealed->showSilhouette();
  EXPECT_TRUE(art(*revealed)->isVisible());
  EXPECT_EQ(art(*revealed)->frameName().find("White"), std::string::npos) << art(*revealed)->frameName();

  // Unlocked icons have nothing to wait for.
  o.unlocked = true;
  // silhouetteLater is still set in o, which shows that it has no effect on an unlocked icon.
  EXPECT_FALSE(make(o)->silhouetteWaiting());
}

TEST_F(CharacterIconTest, LayoutAndNameOptions) {
  CharacterIconOptions o;
  o.name = "Mango";
  o.fontSize = 13;
  o.textOffset = {0, 2};
  auto icon = make(o);
  EXPECT_DOUBLE_EQ(icon->character()->y(), -10);
  EXPECT_DOUBLE_EQ(scale(*icon), 0.85);
  // The 47 holds for the y offset of 2 given above; the two numbers have to change together.
  EXPECT_DOUBLE_EQ(icon->nameText()->y(), 47);
  EXPECT_DOUBLE_EQ(icon->nameText()->fontSize(), 13);
  EXPECT_DOUBLE_EQ(make("Mango")->nameText()->fontSize(), 11) << "the default size";
  icon->showText(false);
  EXPECT_FALSE(icon->nameText()->isVisible());
  icon->showText(true);
  EXPECT_TRUE(icon->nameText()->isVisible());
}

TEST_F(CharacterIconTest, BackingIsADiscOrAShineAndNoBackHidesEither) {
  const std::string secret = secretName();
  // An empty name would turn the two secret cases below into cases of an unknown character.
  ASSERT_FALSE(secret.empty()) << "the roster has secret characters";
  struct Case { std::string name; bool noBack; };
  for (const auto& c : {Case{"Banana", false}, Case{"Banana", true}, Case{secret, false},
                        Case{secret, true}}) {
    SCOPED_TRACE(c.name + (c.noBack ? " noBack" : ""));
    CharacterIconOptions o;
    o.name = c.name;
    o.noBack = c.noBack;
    auto icon = make(o);
    EXPECT_EQ(icon->backing()->isVisible(), !c.noBack);
    EXPECT_EQ(icon->isSecret(), c.name == secret);
    auto shine = icon->backing()->findByName("shine");
    EXPECT_EQ(shine != nullptr, c.name == secret);
    // The cast gives null when there is no shine, so only secret icons are asked whether it plays.
    // It plays under noBack too, where the backing is merely hidden.
    if (auto* s = dynamic_cast<qv::Sprite*>(shine.get())) {
      EXPECT_TRUE(s->isPlaying());
    }
    EXPECT_EQ(icon->child(0), icon->backing()) << "the backing is behind the body";
  }
}

TEST_F(CharacterIconTest, SelectPopsAroundTheRestingScaleAndSettlesAfter100Ms) {
  auto icon = make("Banana");
  icon->select();
  // The scale jumps to 0.935 inside select() itself, before any frame has run.
  EXPECT_DOUBLE_EQ(scale(*icon), 0.85 * 1.1);
  h().advance(50);
  EXPECT_NEAR(scale(*icon), 0.85 * 1.2, 1e-9) << "the peak, 50 ms in";
  // Three frames have passed, so two more make 83.3 ms and the next one reaches 100 ms exactly.
  h().frames(2);
  EXPECT_GT(scale(*icon), 0.85 + 1e-6) << "one frame before the end";
  h().frames(1);
  EXPECT_NEAR(scale(*icon), 0.85, 1e-9) << "100 ms in";
  EXPECT_EQ(icon->character()->mouthFrame(), CharacterBody::kMouthShocked) << "talking";
}

TEST_F(CharacterIconTest, ScalePopGoesTo1Point2AndBackTo0Point85) {
  auto icon = make("Banana");
  icon->scalePop();
  EXPECT_NEAR(scale(*icon), 0.935, 1e-12);
  h().advance(100);
  // This peak is 1.2 itself, not 1.2 times the resting scale as in select(), which tops out at
  // 1.02.
  EXPECT_NEAR(scale(*icon), 1.2, 1e-9);
  // Five frames after the peak make 183.3 ms; the sixth ends the pop at 200 ms.
  h().frames(5);
  EXPECT_GT(scale(*icon), 0.85 + 1e-6) << "one frame before the end";
  EXPECT_LT(scale(*icon), 1.2);
  h().frames(1);
  EXPECT_NEAR(scale(*icon), 0.85, 1e-9) << "200 ms in";
}

TEST_F(CharacterIconTest, SelectDuringAPopStillSettlesAtTheRestingScale) {
  auto icon = make("Banana");
  icon->scalePop();
  h().advance(120);  // well into the pop, far above the resting scale
  ASSERT_GT(scale(*icon), 1.0);
  icon->select();
  // select() starts again from the resting scale, not from the enlarged one it finds.
  EXPECT_NEAR(scale(*icon), 0.85 * 1.1, 1e-12);
  // Long enough for the select (100 ms) and for what was left of the pop (80 ms), so a pop still
  // running on would show in the final scale.
  h().advance(500);
  EXPECT_NEAR(scale(*icon), 0.85, 1e-9);
}

TEST_F(CharacterIconTest, LooksAroundOnlyOnItsOwnTimerUntilDestroyed) {
  auto icon = make("Banana");
  // Read from the icon because it can lie anywhere between one and two seconds.
  const double period = icon->lookPeriodMs();
  EXPECT_GE(period, 1000);
  EXPECT_LE(period, 2000);
  const double created = h().now();
  CharacterEye* eye = icon->character()->leftEye();
  ASSERT_NE(eye, nullptr);
  double angle = eye->lookAngle(), distance = eye->pupilDistance();
  int changes = 0;
  // 600 frames are ten seconds, at least five periods even at the longest.
  for (int f = 0; f < 600; ++f) {
    h().frames(1);
    if (eye->lookAngle() == angle && eye->pupilDistance() == distance) continue;
    ++changes;
    angle = eye->lookAngle();
    distance = eye->pupilDistance();
    const double since = h().now() - created;
    // The time since the last whole period: with a period of 1500, a look at 3010 ms is 10 ms in.
    // The 1e-9 keeps a quotient that rounds to just under a whole number from counting as nearly a
    // full period late.
    const double intoPeriod = since - std::floor(since / period + 1e-9) * period;
    EXPECT_LT(intoPeriod, kFrameMs + 1e-6) << "a look at " << since << " ms, period " << period;
    EXPECT_TRUE(distance == 0 || distance == 5) << distance;
  }
  EXPECT_GT(changes, 0) << "ten seconds without one look around";

  icon->destroy();
  EXPECT_TRUE(icon->character()->destroyed());
  // 300 frames are five seconds, more than two of the longest periods.
  for (int f = 0; f < 300; ++f) h().frames(1);  // a destroyed icon's timer never fires
  icon->destroy();                              // and a second destroy changes nothing
}

TEST_F(CharacterIconTest, UnknownNameStillMakesAnIcon) {
  auto icon = make("No Such Fruit");
  ASSERT_NE(icon->character(), nullptr);
  EXPECT_EQ(icon->getName(), "No Such Fruit");
  // A name with no record has no unlock trigger either, so it does not count as secret.
  EXPECT_FALSE(icon->isSecret());
  h().advance(100);
}

}  // namespace
}  // namespace quorvel::test
