// Blades from the pool: their bodies, spin, sound, skims and cuts, the main pair, launchers and
// the rockets they fire.
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/display/Sprite.h"
#include "game/hazards/Rocket.h"
#include "game/presentation/ColorSchemes.h"
#include "game/state/GameVars.h"
#include "tests/game/hazards/HazardFixture.h"

namespace quorvel::test {
namespace {

using Blades_ = HazardFixture;

// The main pair holds two of the ten blades, so eight are free. The ninth blade taken finds none
// left, and the pool grows to eleven and logs it.
TEST_F(Blades_, PoolStartsWithTenAndGrowsOnDemand) {
  toGame();
  EXPECT_EQ(pool().blades().size(), 10u);
  EXPECT_EQ(pool().activeCount(), 2) << "the main pair";
  std::vector<std::shared_ptr<Blade>> taken;
  for (int i = 0; i < 9; ++i) taken.push_back(blade({}));
  EXPECT_EQ(pool().blades().size(), 11u);
  EXPECT_EQ(app().gameVars.skimBlades, 0);
  auto log = h().state()["log"].dump();
  EXPECT_NE(log.find("created new blade"), std::string::npos);
  // A blade handed out again has no partner left from its last use.
  taken[0]->partner = taken[1];
  taken[0]->sleep();
  // The other ten blades are all awake, so the one just put to sleep is the only one free to be
  // handed out.
  EXPECT_EQ(pool().getBlade(), taken[0]);
  EXPECT_TRUE(taken[0]->partner.expired());
}

TEST_F(Blades_, BodyRadiusFollowsTheVariantAndScale) {
  toGame();
  struct Case {
    const char* what;
    BladeOptions o;
    double radius;
  };
  BladeOptions small;
  small.scale = 0.35;
  BladeOptions rag;
  rag.isRag = true;
  BladeOptions main;
  main.isMain = true;
  main.kills = true;
  BladeOptions launcher;
  launcher.arm = 3;
  launcher.scale = 2;
  // A plain saw's radius is 85 times its scale, so 0.35 gives 29.75. A launcher's radius stays 10
  // even at scale 2.
  for (const Case& c : {Case{"scale 0.35", small, 29.75}, Case{"buffing wheel", rag, 95},
                        Case{"main blade", main, 65}, Case{"launcher of scale 2", launcher, 10}}) {
    auto b = blade(c.o, {160, 240});
    EXPECT_DOUBLE_EQ(b->bodyRadius(), c.radius) << c.what;
    // The body reaches exactly that far: just inside touches, just outside does not.
    EXPECT_TRUE(reaches(b, {160 + c.radius - 0.2, 240})) << c.what;
    // The probe has a radius of 0.05, so at 0.2 beyond the edge a gap of 0.15 remains, and at 0.2
    // inside it lies wholly within the body.
    EXPECT_FALSE(reaches(b, {160 + c.radius + 0.2, 240})) << c.what;
    b->sleep();
    EXPECT_FALSE(physics().bodyOf(*b)) << c.what << ": asleep, no body";
  }
}

TEST_F(Blades_, FlagsAndLayersByVariant) {
  toGame();
  BladeOptions rag;
  rag.isRag = true;
  // Asks for a killing wheel on purpose, to show that the variant overrides the option.
  rag.kills = true;
  auto wheel = blade(rag);
  EXPECT_TRUE(wheel->isBlade);
  EXPECT_TRUE(wheel->isRag);
  EXPECT_FALSE(wheel->kills) << "a buffing wheel never kills";
  EXPECT_FALSE(wheel->layer(1)->isVisible());
  EXPECT_EQ(std::dynamic_pointer_cast<qv::Sprite>(wheel->layer(2))->frameName(), "mulperLayer02Rag");
  EXPECT_TRUE(wheel->canSkim);

  BladeOptions launcher;
  launcher.arm = 3;
  auto l = blade(launcher);
  EXPECT_TRUE(l->isRocket);
  EXPECT_TRUE(l->layer(5)->isVisible());
  EXPECT_FALSE(l->layer(1)->isVisible());
  EXPECT_FALSE(l->layer(2)->isVisible());
  EXPECT_EQ(l->armSprite()->name, "arm");

  auto saw = blade({});
  EXPECT_FALSE(saw->layer(3)->isVisible());
  EXPECT_FALSE(saw->layer(4)->isVisible());
  auto teeth = std::dynamic_pointer_cast<qv::Sprite>(saw->layer(2))->frameName();
  // A plain saw's teeth come in two pictures, and either one is right here.
  EXPECT_TRUE(teeth == "mulperLayer02" || teeth == "mulperLayer02V2") << teeth;
  EXPECT_FALSE(saw->armSprite());
}

TEST_F(Blades_, ArmReachesOutwardsInItsDirection) {
  toGame();
  struct Case {
    int arm;
    double armAngle, scale;
    qv::Vec2 anchor;  // the arm's anchor, in the blade's space
    double yScale;
  };
  // The anchor lies on the side of the hub opposite to armAngle. At 180 the arm points left and
  // its anchor is at x 20; at 0 it points right, and at scale 0.5 the anchor is at x -10.
  for (const Case& c : {Case{1, 180, 1, {20, 0}, 1}, Case{2, 0, 0.5, {-10, 0}, 1},
                        Case{3, 180, 1, {10, 0}, 1}, Case{3, 0, 1, {-10, 0}, -1}}) {
    BladeOptions o;
    o.arm = c.arm;
    o.armAngle = c.armAngle;
    o.scale = c.scale;
    auto b = blade(o);
    auto arm = b->armSprite();
    ASSERT_TRUE(arm);
    EXPECT_NEAR(arm->x(), c.anchor.x, 1e-9) << c.arm << " " << c.armAngle;
    EXPECT_NEAR(arm->y(), c.anchor.y, 1e-9) << c.arm << " " << c.armAngle;
    // The sum is not wrapped: an armAngle of 180 gives a rotation of 360, not 0.
    EXPECT_DOUBLE_EQ(arm->rotation(), c.armAngle + 180);
    EXPECT_DOUBLE_EQ(arm->yScale(), c.yScale) << "a launcher turned half round is flipped";
    // The arm's far end lies out in the direction armAngle, past the hub.
    qv::Rect box = arm->contentBounds();
    if (c.armAngle == 180) EXPECT_LT(box.x, b->x() - 100);
    else EXPECT_GT(box.x + box.w, b->x() + 50);
    b->sleep();
    EXPECT_FALSE(b->armSprite()) << "asleep, the arm is gone";
  }
}

TEST_F(Blades_, SpinWindsUpByHalfAPercentOfTheGapEachFrame) {
  toGame();
  for (int dir : {1, -1}) {
    BladeOptions o;
    o.dir = dir;
    o.scale = 0.5;
    auto b = blade(o);
    EXPECT_DOUBLE_EQ(b->bladeBody()->xScale(), 0.5 * dir) << "dir -1 mirrors the art";
    EXPECT_DOUBLE_EQ(b->bladeBody()->yScale(), 0.5);
    b->turnOn();
    EXPECT_TRUE(b->isOn);
    EXPECT_DOUBLE_EQ(b->spinTarget(), 48.0 * dir);
    double expected = 0, spin = 0;
    for (int f = 0; f < 3; ++f) {
      // The spin is stepped first and then added to the angle, so even the first frame turns the
      // blade. For dir 1 the spin runs 0.24, 0.4788, 0.716406, and the angle after three frames is
      // their sum, 1.435206.
      spin += (48.0 * dir - spin) * 0.005;
      expected += spin;
    }
    h().frames(3);
    double turned = b->bladeBody()->rotation();
    if (dir < 0) turned -= 360;  // kept in 0..360: anticlockwise wraps below 360
    EXPECT_NEAR(turned, expected, 1e-9) << dir;
    b->turnOff();
    EXPECT_DOUBLE_EQ(b->spinTarget(), 0);
    b->onMenu();
    // On the menu the blade idles slowly against its playing direction, hence the minus sign.
    EXPECT_DOUBLE_EQ(b->spinTarget(), -0.1 * dir);
    b->sleep();
  }
}

TEST_F(Blades_, NothingMovesDuringTheHitStop) {
  toGame();
  auto b = blade({});
  b->turnOn();
  // Gives the blade some spin first; a blade that was still at rest would pass the checks below
  // without proving anything.
  h().frames(5);
  const double before = b->bladeBody()->rotation();
  const double spin = b->spinNow();
  vars().physicsPause = true;
  h().frames(5);
  EXPECT_DOUBLE_EQ(b->bladeBody()->rotation(), before);
  // The spin must hold as well as the angle, or the blade would come out of the pause faster than
  // it went in.
  EXPECT_DOUBLE_EQ(b->spinNow(), spin);
  vars().physicsPause = false;
  h().frames(1);
  EXPECT_NE(b->bladeBody()->rotation(), before);
}

TEST_F(Blades_, SawSoundIsSilentForNineFramesThenFollowsTheDistance) {
  toGame();
  const Env& env = app().env;
  auto near = blade({}, env.C);
  ASSERT_NE(near->sound, 0);
  EXPECT_TRUE(audio().isChannelActive(near->sound));
  // The channel is already playing during these frames, only at volume 0, so being active does not
  // mean being heard.
  h().frames(9);
  EXPECT_DOUBLE_EQ(audio().volume(near->sound), 0) << "frame 9";
  h().frames(1);
  EXPECT_DOUBLE_EQ(audio().volume(near->sound), 1) << "frame 10, at the centre: full";

  // Loudness falls off linearly out to 1.5 x C.y from the centre; panned by x.
  const double r = env.C.y * 1.5;
  near->setPosition(env.C.x + r / 2, env.C.y);
  h().frames(1);
  // Half way out the volume is 0.55 rather than 0.5, although the centre gives 1 and the distance
  // r gives 0, so a plain line between those two ends would not match.
  EXPECT_NEAR(audio().volume(near->sound), 0.55, 1e-6);
  near->setPosition(env.C.x + r, env.C.y);
  h().frames(1);
  EXPECT_DOUBLE_EQ(audio().volume(near->sound), 0);

  BladeOptions mute;
  mute.mute = true;
  // A sound of 0 means that the blade holds no channel.
  EXPECT_EQ(blade(mute)->sound, 0);
  BladeOptions launcher;
  launcher.arm = 3;
  EXPECT_EQ(blade(launcher)->sound, 0);

  // Asleep, the saw fades out over 500 ms and its channel gets its volume back.
  const int channel = near->sound;
  // Back to the centre, since the last position had brought the volume down to 0 and left nothing
  // to fade.
  near->setPosition(env.C.x, env.C.y);
  h().frames(1);
  near->sleep();
  // The blade lets go of its channel number at once while the channel is still fading, so the test
  // follows the fade through its own copy.
  EXPECT_EQ(near->sound, 0);
  h().advance(520);
  EXPECT_FALSE(audio().isChannelActive(channel));
  // Volume belongs to the channel and not to the sound, so a channel left at 0 would mute whatever
  // plays on it next.
  EXPECT_DOUBLE_EQ(audio().volume(channel), 1);
}

TEST_F(Blades_, EachBladeCountsOneSkimPerUse) {
  toGame();
  auto b = blade({});
  b->skim(juice());
  // The second skim must leave the counter alone: a blade's claim lasts until it has gone back to
  // the pool.
  b->skim(juice());
  EXPECT_EQ(vars().skimBlades, 1) << "the same blade twice";
  EXPECT_TRUE(b->layer(3)->isVisible());
  EXPECT_EQ(b->layer(3)->tint(), juice().blood1);
  EXPECT_EQ(b->layer(1)->tint(), juice().blood2);
  // Back in the pool and out again, it may count once more; its disc is clean again.
  b->sleep();
  auto again = pool().getBlade();
  ASSERT_EQ(again, b);
  again->init({});
  EXPECT_FALSE(again->layer(3)->isVisible());
  EXPECT_EQ(again->layer(1)->tint(), app().colorSchemes.get("text"));
  again->skim(juice());
  EXPECT_EQ(vars().skimBlades, 2);

  BladeOptions launcher;
  launcher.arm = 3;
  auto l = blade(launcher);
  l->skim(juice());
  EXPECT_EQ(vars().skimBlades, 2) << "launchers never count";
}

TEST_F(Blades_, MainBladesCountNoSkimButStainEachOther) {
  toGame();
  Blades& main = *game().mainBlades();
  // Calling skim() on a main blade does the staining and skips the count. The stain passes to the
  // partner in either direction: the skim goes from left to right, the kill below from right to
  // left.
  main.left()->skim(juice());
  EXPECT_EQ(vars().skimBlades, 0);
  EXPECT_TRUE(main.left()->layer(3)->isVisible());
  EXPECT_TRUE(main.right()->layer(3)->isVisible()) << "passed to the partner";
  main.right()->kill(juice());
  EXPECT_TRUE(main.left()->layer(4)->isVisible());
  EXPECT_TRUE(main.right()->layer(4)->isVisible());
  EXPECT_EQ(main.left()->layer(4)->tint(), juice().blood1);
}

TEST_F(Blades_, AllBloodStainsInTheBloodColour) {
  toGame();
  app().env.gameSettings.allBlood = true;
  auto b = blade({});
  b->kill(juice());
  // One colour replaces both of the character's own, blood1 and blood2, on each of these layers.
  for (int l : {1, 3, 4}) EXPECT_EQ(b->layer(l)->tint(), RuntimeSwitches::allBloodColor()) << l;
}

TEST_F(Blades_, MainBladeShakesForTwoSecondsAfterAKill) {
  toGame();
  auto left = game().mainBlades()->left();
  left->kill(juice());
  EXPECT_TRUE(left->killing);
  h().frames(1);
  // Only the length of the offset is checked, because the shake's direction is not fixed; the art
  // sits 8 units away from its rest position.
  EXPECT_NEAR(std::hypot(left->bladeBody()->x(), left->bladeBody()->y()), 8, 1e-9);
  h().frames(118);  // 1983 ms
  EXPECT_TRUE(left->killing);
  h().frames(1);    // 2000 ms
  EXPECT_FALSE(left->killing);
  h().frames(1);
  // The art is checked one frame after the flag has dropped, on frame 121 after the kill, when it
  // must be back at its rest position.
  EXPECT_DOUBLE_EQ(left->bladeBody()->x(), 0);

  auto seq = blade({});
  seq->kill(juice());
  EXPECT_FALSE(seq->killing) << "only the main blades shake";
}

TEST_F(Blades_, MainPairSitsAtTheBottomCornersAndRunsWhenPlayBegins) {
  toGame();
  for (bool iPad : {false, true}) {
    if (iPad) {
      // A tablet's pair sits 15 units further in; the next creation reads the flag.
      app().env.Platform.iPad = true;
      h().engine().scenes().gotoScene("reload");
      h().advance(100);
      ASSERT_EQ(scene(), "gameplay");
    }
    const Env& env = app().env;
    Blades& main = *game().mainBlades();
    const double inset = iPad ? 75 : 60;
    EXPECT_DOUBLE_EQ(main.left()->x(), inset);
    EXPECT_DOUBLE_EQ(main.right()->x(), env.W - inset);
    // The hubs sit 20 units below the bottom edge, so only the upper part of each blade shows.
    EXPECT_DOUBLE_EQ(main.left()->y(), env.H + 20);
    EXPECT_EQ(main.left()->parent(), game().layers().background.get());
    EXPECT_EQ(main.right()->parent(), game().layers().foreground.get());
    EXPECT_EQ(main.left()->partner.lock(), main.right());
    EXPECT_EQ(main.right()->partner.lock(), main.left());
    EXPECT_TRUE(main.left()->kills);
    EXPECT_TRUE(main.left()->isMain);
    EXPECT_FALSE(main.left()->canSkim);
    EXPECT_EQ(main.left()->sound, 0) << "the pair has its own sound";
    // The tablet pass is about the positions; the idle and running states are checked on the first
    // pass alone.
    if (iPad) continue;
    EXPECT_FALSE(main.isOn);
    // The left blade has dir 1 and the right one dir -1. Idling at -0.1 x dir gives -0.1 and 0.1,
    // and a run at 48 x dir gives 48 and -48, so both reverse when play begins.
    EXPECT_DOUBLE_EQ(main.left()->spinTarget(), -0.1);
    EXPECT_DOUBLE_EQ(main.right()->spinTarget(), 0.1);
    game().startRun();
    EXPECT_TRUE(main.isOn);
    EXPECT_DOUBLE_EQ(main.left()->spinTarget(), 48);
    EXPECT_DOUBLE_EQ(main.right()->spinTarget(), -48);
    // Channels 2 and 3 carry the pair's own sound, which is why the blades themselves hold none.
    EXPECT_TRUE(audio().isChannelActive(2));
    EXPECT_TRUE(audio().isChannelActive(3));
  }
}

TEST_F(Blades_, TeardownStopsTheMulperAndEmptiesThePool) {
  toGame();
  game().startRun();
  auto b = blade({});
  std::weak_ptr<Blade> weak = b;
  // The test gives up its own reference, so that it does not keep the blade alive past the scene.
  b.reset();
  h().engine().scenes().gotoScene("reload");
  h().advance(100);
  EXPECT_FALSE(audio().isChannelActive(2));
  EXPECT_FALSE(audio().isChannelActive(3));
  // Either outcome will do: the blade is freed, or something still holds it but it is off the
  // stage.
  EXPECT_TRUE(weak.expired() || weak.lock()->isRemoved());
}

// --- launchers and rockets ---

class Launchers : public HazardFixture {
 protected:
  // The arm points left, away from the playfield, and fire(0) sends the rocket to the right.
  std::shared_ptr<Blade> launcher(qv::Vec2 at = {-10, 200}) {
    BladeOptions o;
    o.arm = 3;
    o.armAngle = 180;
    return blade(o, at);
  }
  // Rockets come from the same pool as the saws and are told apart by isRocketAmmo. Sleeping ones
  // are left out, so the list gets shorter as rockets end.
  std::vector<std::shared_ptr<Blade>> rockets() {
    std::vector<std::shared_ptr<Blade>> out;
    for (const auto& b : pool().blades())
      if (b->isActive && b->isRocketAmmo) out.push_back(b);
    return out;
  }
};

TEST_F(Launchers, FiringTwiceGivesTwoRocketsAndTheLauncherTurnsInert) {
  toGame();
  auto l = launcher();
  l->fire(0);
  EXPECT_FALSE(l->isBlade);
  EXPECT_FALSE(l->kills);
  // The launcher keeps its body, but a sensor only reports contacts and pushes nothing away.
  EXPECT_TRUE(physics().bodyOf(*l)->isSensor());
  EXPECT_FALSE(l->bladeBody()->isVisible());
  h().frames(3);
  // The launcher is inert only towards contacts and can still fire. The first rocket is in flight,
  // so this shot has to take another blade from the pool.
  l->fire(0);
  auto shots = rockets();
  ASSERT_EQ(shots.size(), 2u);
  // The counter goes up at the firing, one for each rocket, without waiting for the rocket to
  // miss.
  EXPECT_EQ(vars().dodgeRockets, 2);
  for (const auto& r : shots) {
    EXPECT_EQ(r->parent(), game().layers().background.get());
    EXPECT_TRUE(r->isBlade);
    EXPECT_TRUE(r->laserKill);
    // The name explode belongs to both a flag and a method; the cast picks the flag in
    // ContactFlags.
    EXPECT_TRUE(static_cast<ContactFlags&>(*r).explode);
    EXPECT_TRUE(r->isRocket);
    EXPECT_DOUBLE_EQ(r->bodyRadius(), 10);
    EXPECT_STREQ(r->kind(), "rocket");
    r->skim(juice());
  }
  EXPECT_EQ(vars().skimBlades, 0) << "rockets never count skims";
}

TEST_F(Launchers, RecoilPushesTheArmBackAndEasesItHome) {
  toGame();
  auto l = launcher();
  const double rest = l->armSprite()->x();
  l->fire(0);
  // The jump comes at once, before any frame has run: an arm resting at x 10 would stand at 15.
  EXPECT_DOUBLE_EQ(l->armSprite()->x(), rest * 1.5);
  // The whole way back takes 800 ms, and 50 ms are added as a margin.
  h().advance(250 + 550 + 50);
  EXPECT_NEAR(l->armSprite()->x(), rest, 1e-9);
}

TEST_F(Launchers, UntouchedRocketFliesTwoSecondsAndSleepsWithoutABurst) {
  toGame();
  auto l = launcher({100, 200});
  l->fire(0);
  auto shot = rockets().at(0);
  h().frames(1);
  EXPECT_GT(countNamed(game().layers().background, "smoke"), 0) << "a trail of smoke";
  h().frames(58);  // 983 ms: half way, less a frame
  // The flight covers 1.5 x H in 120 even steps, and 59 frames have run. With H at 480 that is 720
  // x 59 / 120 = 354 units, and the tolerance of 5 is less than one frame's step of 6.
  EXPECT_NEAR(shot->x(), 100 + app().env.H * 1.5 * (58.0 + 1) / 120, 5);
  h().frames(60);  // 1983 ms
  EXPECT_TRUE(shot->isActive);
  // These two frames make 121 in all, just past the two seconds.
  h().frames(2);
  EXPECT_FALSE(shot->isActive);
  // A rocket whose time runs out goes straight to sleep, so neither flash nor debris may appear.
  EXPECT_EQ(countNamed(game().layers().gui, "explosionFlash"), 0);
  EXPECT_EQ(countNamed(game().layers().background, "debris"), 0);
}

TEST_F(Launchers, ExplodingRocketFlashesThrowsDebrisOnceAndSleeps) {
  toGame();
  auto l = launcher({100, 200});
  l->fire(0);
  auto shot = rockets().at(0);
  h().frames(10);
  Hazard* hazard = hazardOf(shot.get());
  ASSERT_TRUE(hazard);
  hazard->explode();
  // No frame has run since the call: explode() itself puts the rocket to sleep and clears its
  // flags, so a contact that comes right after finds nothing left to act on.
  EXPECT_FALSE(shot->isActive);
  EXPECT_FALSE(shot->isBlade);
  EXPECT_FALSE(shot->laserKill);
  EXPECT_FALSE(shot->isRocketAmmo);
  EXPECT_EQ(countNamed(game().layers().gui, "explosionFlash"), 1);
  EXPECT_EQ(countNamed(game().layers().background, "debris"), 20);
  hazard->explode();
  EXPECT_EQ(countNamed(game().layers().background, "debris"), 20) << "runs once";
  h().frames(6);  // 100 ms
  EXPECT_EQ(countNamed(game().layers().gui, "explosionFlash"), 0);
  h().advance(1200);
  EXPECT_EQ(countNamed(game().layers().background, "debris"), 0) << "every dot goes";
}

TEST_F(Launchers, NoFlashWhenFlashesAreOff) {
  toGame();
  // Set while the scene is already running, so the switch works without a new creation.
  app().env.gameSettings.flashes = false;
  auto l = launcher({100, 200});
  l->fire(0);
  rockets().at(0)->explode();
  EXPECT_EQ(countNamed(game().layers().gui, "explosionFlash"), 0);
}

TEST_F(Launchers, FiredSawSpinsAndKeepsItsSize) {
  toGame();
  BladeOptions o;
  o.scale = 0.5;
  o.dir = -1;
  auto b = blade(o, {100, 200});
  // Angles grow clockwise on the screen, where y points down, so 90 fires downwards.
  b->fire(90);
  auto shot = rockets().at(0);
  // Being fired makes a saw ammo without making it a rocket: it keeps its radius of 85 x 0.5 =
  // 42.5 instead of a rocket's 10.
  EXPECT_FALSE(shot->isRocket);
  EXPECT_DOUBLE_EQ(shot->bodyRadius(), 85 * 0.5);
  h().advance(1000);
  EXPECT_GT(shot->y(), 200 + 100) << "flies down";
  // This is the rotation of the shot as a whole, which may run below zero, unlike the angle of
  // bladeBody, which is kept in 0..360.
  EXPECT_LT(shot->rotation(), -100) << "spins towards 2000 x the firing x scale (-0.5)";
}

TEST_F(Blades_, StateDumpListsAwakeHazards) {
  toGame();
  // Two different coordinates, so that x and y swapped in the dump would show.
  auto b = blade({}, {100, 150});
  b->turnOn();
  auto hazards = h().state()["hazards"];
  ASSERT_TRUE(hazards.is_array());
  int blades = 0, mains = 0;
  for (const auto& e : hazards) {
    if (e["kind"] == "blade") {
      ++blades;
      EXPECT_EQ(e["x"], 100);
      EXPECT_EQ(e["y"], 150);
      EXPECT_EQ(e["on"], true);
    }
    mains += e["kind"] == "mainBlade";
  }
  // Only awake hazards are listed: the pool's sleeping blades are missing, and the main pair comes
  // under a kind of its own.
  EXPECT_EQ(blades, 1);
  EXPECT_EQ(mains, 2);
  b->sleep();
  const auto state = h().state();  // held: a range over a member of a temporary would dangle
  for (const auto& e : state["hazards"]) EXPECT_NE(e["kind"], "blade");
}

}  // namespace
}  // namespace quorvel::test
