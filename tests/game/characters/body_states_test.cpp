// The character's states and operations: modes, star man, micro, burning, the Christmas hat,
// the angel look, blinking, speech and the end of a body.
#include <cmath>
#include <map>
#include <set>

#include "engine/display/Sprite.h"
#include "engine/physics/Body.h"
#include "game/characters/Objects.h"
#include "game/presentation/Helpers.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/Voices.h"
#include "game/state/GameVars.h"
#include "tests/game/characters/CharacterFixture.h"

namespace quorvel::test {
namespace {

// Characters are made directly on the small playfield of CharacterFixture, put into a state, and
// then checked through the parts that state touches: sprites and their drawing order, physics
// bodies, sound channels and timers. Time moves only when a test advances it, so delays are
// checked shortly before and shortly after they are due. The physics world starts out stopped, so
// tests in which something must fall, stop or leave the world start it first. Several tests keep
// their own pointer to a part, to see that it was removed after the character let go of it.
class BodyStates : public CharacterFixture {};

// Null, or an object that is not a sprite, gives an empty name, so a comparison with a real frame
// name fails instead of crashing.
std::string frameOf(const std::shared_ptr<qv::DisplayObject>& o) {
  auto s = std::dynamic_pointer_cast<qv::Sprite>(o);
  return s ? s->frameName() : "";
}

// A corpse keeps its brows but has no physics body, and an icon has neither. The skim zone is tied
// to the body: it exists exactly when the mode has physics.
TEST_F(BodyStates, EachModeBuildsWhatItNeeds) {
  struct Case {
    const char* what;
    CharacterOptions options;
    bool physics, brows;
  };
  const Case cases[] = {
      {"playable", {}, true, true},
      {"corpse", {.corpse = true}, false, true},
      {"icon", {.icon = true}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto b = make("Banana", c.options);
    EXPECT_EQ(b->data.name, "Banana");
    EXPECT_EQ(frameOf(b->body), "objectBanana");
    EXPECT_DOUBLE_EQ(b->xScale(), app().gameVars.playerSize);
    EXPECT_EQ(b->physicsBody() != nullptr, c.physics);
    EXPECT_EQ(b->skimmer != nullptr, c.physics);
    EXPECT_EQ(b->browGroup() != nullptr, c.brows);
    EXPECT_TRUE(b->isObject);
    if (c.physics) {
      EXPECT_TRUE(b->isSensor());  // solid only from the first launch
      ASSERT_NE(b->skimmerBody(), nullptr);
      EXPECT_TRUE(b->skimmerBody()->isSensor());
      EXPECT_TRUE(b->skimmer->isSkimmer);
      // The skim zone is not a child of the character but sits in another layer, so following,
      // removal and ownership each need handling of their own.
      EXPECT_EQ(b->skimmer->parent(), layers_.background.get());
      EXPECT_EQ(b->skimmer->owner.lock(), b);
    }
    // Each character goes before the next is made, so the cases do not share the playfield.
    b->destroy();
  }
}

TEST_F(BodyStates, AnUnknownNameFallsBackToTheFirstCharacter) {
  auto b = make("Nobody At All");
  EXPECT_EQ(b->data.name, app().objects.objectData().front().name);
  // The voice theme has to match the character really built, not the name that was asked for.
  EXPECT_EQ(app().voices.currentTheme(), b->data.voice);
}

// The zone is brought up to date by the frame, not by the setters, so one frame has to run before
// the comparison.
TEST_F(BodyStates, TheSkimZoneFollowsTheBody) {
  auto b = make("Banana", {}, 100, 200);
  b->setPosition(120, 180);
  b->setRotation(33);
  h().frames(1);
  EXPECT_DOUBLE_EQ(b->skimmer->x(), 120);
  EXPECT_DOUBLE_EQ(b->skimmer->y(), 180);
  EXPECT_DOUBLE_EQ(b->skimmer->rotation(), 33);
}

TEST_F(BodyStates, TheSkimZoneIsTheBodysOutlineAtTwiceItsSize) {
  // The first and last characters of the roster join the banana, so the rule is tried on more than
  // one outline.
  for (const std::string& name : {std::string("Banana"), app().objects.objectData().front().name,
                                 app().objects.objectData().back().name}) {
    SCOPED_TRACE(name);
    auto b = make(name);
    ASSERT_NE(b->physicsBody(), nullptr);
    ASSERT_NE(b->skimmerBody(), nullptr);
    const double body = b->physicsBody()->mass();
    ASSERT_GT(body, 0);
    EXPECT_EQ(b->skimmerBody()->shapeCount(), b->physicsBody()->shapeCount());
    // The same outline twice as wide and twice as tall: four times the area, so four times
    // the mass at the same density.
    EXPECT_NEAR(b->skimmerBody()->mass() / body, 4.0, 1e-3);
    b->destroy();
  }
}

// The characters are searched for by face type, so the test does not depend on names in the
// roster. Type 4 keeps its eye whites at alpha 0.01 and shrinks the eyes to half; type 5 hides the
// right eye and brow and enlarges the left eye to 1.2.
TEST_F(BodyStates, FaceSpecialsOfTheLayouts) {
  const CharacterRecord* pupilsOnly = nullptr;
  const CharacterRecord* oneEye = nullptr;
  for (const CharacterRecord& r : app().objects.objectData()) {
    if (r.faceType == 4 && !pupilsOnly) pupilsOnly = &r;
    if (r.faceType == 5 && !oneEye) oneEye = &r;
  }
  ASSERT_TRUE(pupilsOnly && oneEye);
  auto p = make(pupilsOnly->name);
  EXPECT_DOUBLE_EQ(p->leftEye()->white()->alpha(), 0.01);
  EXPECT_DOUBLE_EQ(p->rightEye()->white()->alpha(), 0.01);
  EXPECT_DOUBLE_EQ(p->leftEye()->xScale(), 0.5);
  auto o = make(oneEye->name);
  EXPECT_FALSE(o->rightEye()->isVisible());
  EXPECT_FALSE(o->rightBrow()->isVisible());
  EXPECT_TRUE(o->leftEye()->isVisible());
  EXPECT_DOUBLE_EQ(o->leftEye()->xScale(), 1.2);
}

TEST_F(BodyStates, StarManAskedTwiceStartsOnceAndOffGivesTheMusicBack) {
  auto music = app().sounds.handle("pop01");
  ASSERT_TRUE(music);
  // Music has to be playing first, or there would be nothing for the star man to pause and give
  // back.
  audio().play(music, {.channel = Sounds::kMusicChannel, .loops = -1});
  auto b = make("Banana");
  b->setStarMan(true);
  ASSERT_TRUE(b->starMan);
  auto overlay = b->starManBody;
  ASSERT_TRUE(overlay);
  EXPECT_EQ(frameOf(overlay), "objectBananaWhite");
  EXPECT_EQ(b->innerGroup()->children().back(), overlay);  // over the face
  EXPECT_TRUE(audio().isChannelPaused(Sounds::kMusicChannel));
  EXPECT_TRUE(audio().isChannelActive(Sounds::kStarManChannel));
  // Remembered to show that the second request does not start the loop over again.
  const auto loop = audio().soundOn(Sounds::kStarManChannel);

  h().advance(100);
  b->setStarMan(true);  // ignored: same overlay, same loop
  EXPECT_EQ(b->starManBody, overlay);
  EXPECT_EQ(audio().soundOn(Sounds::kStarManChannel), loop);

  b->setStarMan(false);
  EXPECT_FALSE(b->starMan);
  EXPECT_FALSE(b->starManBody);
  EXPECT_FALSE(audio().isChannelActive(Sounds::kStarManChannel));
  EXPECT_TRUE(audio().isChannelPlaying(Sounds::kMusicChannel));
}

// The star man's trail uses the game's one sparkle: each drifts a whole 1 or 2 units over
// 300 ms a unit, so each lives 300 or 600 ms.
TEST_F(BodyStates, TheStarManTrailSparklesAsTheCelebrationsDo) {
  auto b = make("Banana");
  b->setStarMan(true);
  // Maps each sparkle to the time it was first seen. One that is missing from the layer in a later
  // frame has ended, and the difference is its life.
  std::map<const qv::DisplayObject*, double> born;
  std::vector<double> lives;
  std::vector<std::shared_ptr<qv::DisplayObject>> held;  // kept so no address is reused
  for (int f = 0; f < 150; ++f) {
    h().frames(1);
    std::set<const qv::DisplayObject*> now;
    for (const auto& c : layers_.background->children())
      if (c->name == "sparkle") {
        now.insert(c.get());
        // emplace() reports true only for a new key, so a sparkle keeps its first time and is held
        // once.
        if (born.emplace(c.get(), h().now()).second) held.push_back(c);
      }
    for (auto it = born.begin(); it != born.end();)
      if (!now.count(it->first)) {
        lives.push_back(h().now() - it->second);
        // erase() returns the next valid iterator; advancing the erased one would be undefined.
        it = born.erase(it);
      } else {
        ++it;
      }
  }
  // Without a minimum the loop below could pass with nothing to check. Sparkles still alive after
  // the 150 frames are not counted.
  ASSERT_GE(lives.size(), 20u);
  for (double ms : lives) {
    // Lives are measured in frames of about 16.7 ms, so each may be off by one frame.
    const bool whole = std::abs(ms - 300) <= 17 || std::abs(ms - 600) <= 17;
    EXPECT_TRUE(whole) << ms << " ms";
  }
}

// The mass changes at once while the picture takes up to 300 ms, starting from a brief 1.1 and
// ending at 0.4. `body` is fetched once and read after both changes, so makeMicro() has to keep
// the same body and its velocity. The skim zone keeps its full size.
TEST_F(BodyStates, MicroKeepsTheFlightAndTheSkimZone) {
  auto b = make("Banana");
  qv::Body* body = b->physicsBody();
  body->setLinearVelocity(40, -300);
  const double mass = body->mass();
  const double skimMass = b->skimmerBody()->mass();
  b->makeMicro(true);
  EXPECT_TRUE(b->isMicro);
  EXPECT_DOUBLE_EQ(b->innerGroup()->xScale(), 1.1);
  EXPECT_NEAR(body->linearVelocity().x, 40, 1e-4);
  EXPECT_NEAR(body->linearVelocity().y, -300, 1e-4);
  EXPECT_NEAR(body->mass(), mass * 0.16, mass * 0.01);  // 0.4 of the size, 0.16 of the area
  EXPECT_DOUBLE_EQ(b->skimmerBody()->mass(), skimMass);
  h().advance(300);
  EXPECT_NEAR(b->innerGroup()->xScale(), 0.4, 1e-9);

  b->makeMicro(false);
  EXPECT_FALSE(b->isMicro);
  EXPECT_NEAR(body->mass(), mass, mass * 1e-6);
  h().advance(300);
  EXPECT_NEAR(b->innerGroup()->xScale(), 1.0, 1e-9);
}

// fry() stops the world for about 100 ms, so it is still at rest after 90 and running after 110.
// The tint and the shocked mouth come at once, but burned, noBounce and the upward speed of 200
// come only with the release.
TEST_F(BodyStates, FryingCharsTheBodyAndDropsItAfterTheWorldHeldStill) {
  physics().start();
  auto b = make("Apple");
  b->fry();
  EXPECT_FALSE(physics().isRunning());
  EXPECT_EQ(b->body->tint(), (qv::Color{CharacterBody::kCharredR, CharacterBody::kCharredG,
                                        CharacterBody::kCharredB, 1.f}));
  EXPECT_EQ(b->mouthFrame(), CharacterBody::kMouthShocked);  // the hurt voice
  EXPECT_FALSE(b->burned);
  h().advance(90);
  EXPECT_FALSE(physics().isRunning());
  EXPECT_FALSE(b->noBounce);
  h().advance(20);
  EXPECT_TRUE(physics().isRunning());
  EXPECT_TRUE(b->burned);
  EXPECT_TRUE(b->noBounce);
  EXPECT_NEAR(b->physicsBody()->linearVelocity().y, -200, 40);  // one step of gravity since
  EXPECT_NEAR(b->physicsBody()->linearVelocity().x, 0, 1e-6);
  h().advance(400);
  EXPECT_FALSE(h().find("burnDisc"));  // the discs shrank and went
}

// The character is destroyed while the world is held. The release must not depend on it, or the
// physics would stay stopped for the rest of the game.
TEST_F(BodyStates, TheWorldComesBackEvenWhenTheBurntBodyWent) {
  physics().start();
  auto b = make("Apple");
  b->fry();
  b->destroy();
  h().advance(120);
  EXPECT_TRUE(physics().isRunning());
}

// The hat worn and the hat thrown are two objects: detachHat() removes the sprite from the
// character and puts a "thrownHat" with a sensor body of its own in the foreground layer. It lives
// 3000 ms, so it is there at 2980 and gone at 3020.
TEST_F(BodyStates, TheChristmasHatSitsOnTheHaloAndFliesOffWhenSkimmed) {
  physics().start();
  auto b = make("Banana");
  b->xmas();
  ASSERT_TRUE(b->hat);
  auto sprite = b->hat->object;
  EXPECT_EQ(b->hat->name, "christmasHat");
  const CharacterRecord& r = b->data;
  EXPECT_DOUBLE_EQ(sprite->x(), r.angel.x + r.hat.x);
  EXPECT_DOUBLE_EQ(sprite->y(), r.angel.y + r.angel.haloDistance + r.hat.y);
  EXPECT_DOUBLE_EQ(sprite->rotation(), r.hat.rotation);
  const auto& kids = b->innerGroup()->children();
  // Gives an object's place among the children, where a lower number is drawn earlier and so lies
  // further back.
  auto at = [&](const std::shared_ptr<qv::DisplayObject>& o) {
    return std::find(kids.begin(), kids.end(), o) - kids.begin();
  };
  EXPECT_LT(at(sprite), at(b->faceRoot()));  // the face in front of the hat

  b->detachHat();
  EXPECT_FALSE(b->hat);
  EXPECT_TRUE(sprite->isRemoved());
  auto thrown = h().find("thrownHat");
  ASSERT_TRUE(thrown);
  EXPECT_EQ(thrown->parent(), layers_.foreground.get());
  qv::Body* hatBody = physics().bodyOf(*thrown);
  ASSERT_NE(hatBody, nullptr);
  EXPECT_TRUE(hatBody->isSensor());
  EXPECT_NEAR(hatBody->gravityScale(), 0.35, 1e-6);
  h().advance(2980);
  EXPECT_TRUE(h().find("thrownHat"));
  h().advance(40);
  EXPECT_FALSE(h().find("thrownHat"));
  // A second call without a hat must be harmless.
  b->detachHat();  // nothing left to throw
}

// The wings stand half of wingDistance to each side: at 60 they would be at -30 and 30. The right
// wing uses the same scale with its sign turned round.
TEST_F(BodyStates, AngelWingsAndHaloComeAndGo) {
  auto b = make("Orange");
  b->angel(true);
  ASSERT_TRUE(b->angelGroup);
  const AngelPlacement& a = b->data.angel;
  EXPECT_EQ(b->children().front(), b->angelGroup);  // behind everything
  EXPECT_DOUBLE_EQ(b->angelGroup->rotation(), a.rotation);
  auto left = b->angelGroup->findByName("wingLeft");
  auto right = b->angelGroup->findByName("wingRight");
  auto halo = b->angelGroup->findByName("halo");
  ASSERT_TRUE(left && right && halo);
  EXPECT_DOUBLE_EQ(left->x(), -a.wingDistance / 2);
  EXPECT_DOUBLE_EQ(right->x(), a.wingDistance / 2);
  EXPECT_DOUBLE_EQ(right->xScale(), -a.haloScale);  // mirrored
  EXPECT_DOUBLE_EQ(halo->y(), a.haloDistance);
  EXPECT_DOUBLE_EQ(halo->xScale(), a.haloScale);
  h().advance(3000);  // the halo has begun to wander, never far
  // The distance from the resting place has to be above 0, so the halo did move, and at most 10.
  const double away = distanceBetween(halo->position(), {0, a.haloDistance});
  EXPECT_GT(away, 0);
  EXPECT_LE(away, 10);
  b->angel(false);
  EXPECT_FALSE(b->angelGroup);
  EXPECT_TRUE(halo->isRemoved());
}

// nextBlinkMs() is a point in time, not a delay, so the current time is taken off to get the wait.
// If the blink is due at 710 ms, the loop stops at 700 because the next frame, at about 717, would
// reach it; that next frame has to show the blink and set the time for another.
TEST_F(BodyStates, EyesBlinkEveryHalfToOneAndAHalfSeconds) {
  auto b = make("Orange", {.icon = true});
  const double first = b->nextBlinkMs() - h().now();
  EXPECT_GE(first, CharacterBody::kBlinkMinMs);
  EXPECT_LE(first, CharacterBody::kBlinkMaxMs);
  const double due = b->nextBlinkMs();
  while (h().now() + 1000.0 / 60 < due) h().frames(1);
  EXPECT_EQ(b->leftEye()->frame(), CharacterEye::kOpen);  // the last frame before it is due
  h().frames(1);
  EXPECT_EQ(b->leftEye()->frame(), CharacterEye::kBlink);
  EXPECT_EQ(b->rightEye()->frame(), CharacterEye::kBlink);
  EXPECT_FALSE(b->leftEye()->pupil()->isVisible());
  const double next = b->nextBlinkMs() - h().now();
  EXPECT_GE(next, CharacterBody::kBlinkMinMs);
  EXPECT_LE(next, CharacterBody::kBlinkMaxMs);
}

TEST_F(BodyStates, ABlinkLastsFiftyMillisecondsAndNeverWakesTheDead) {
  // An eye without a character around it, so no scheduled blink can disturb the frame counts.
  auto eye = CharacterEye::create(app());
  layers_.gameplay->insert(eye);
  eye->blink();
  h().frames(2);  // 33 ms
  EXPECT_EQ(eye->frame(), CharacterEye::kBlink);
  h().frames(1);  // 50 ms
  EXPECT_EQ(eye->frame(), CharacterEye::kOpen);
  EXPECT_TRUE(eye->pupil()->isVisible());

  eye->blink();
  // The reopening from blink() is still pending here. It must find the eye dead and leave it shut.
  eye->dead();  // dies mid-blink: stays dead
  h().frames(5);
  EXPECT_EQ(eye->frame(), CharacterEye::kShut);
  EXPECT_FALSE(eye->pupil()->isVisible());
  eye->blink();
  eye->shut(true);
  EXPECT_EQ(eye->frame(), CharacterEye::kShut);
  EXPECT_DOUBLE_EQ(eye->white()->rotation(), 0);  // a dead eye is not turned over
}

// The mouths are timed: sad lasts 1000 ms and then closes, and talking lasts 200 ms and ends
// happy. Each is checked 10 ms before and after its end.
TEST_F(BodyStates, IconMouthsAndLooks) {
  auto b = make("Apple", {.icon = true});
  b->makeSmile();
  EXPECT_EQ(b->mouthFrame(), CharacterBody::kMouthHappy);
  b->deselect();
  EXPECT_EQ(b->mouthFrame(), CharacterBody::kMouthSad);
  h().advance(990);
  EXPECT_EQ(b->mouthFrame(), CharacterBody::kMouthSad);
  h().advance(20);
  EXPECT_EQ(b->mouthFrame(), CharacterBody::kMouthClosed);
  b->talk();
  EXPECT_EQ(b->mouthFrame(), CharacterBody::kMouthShocked);
  h().advance(190);
  EXPECT_EQ(b->mouthFrame(), CharacterBody::kMouthShocked);
  h().advance(20);
  EXPECT_EQ(b->mouthFrame(), CharacterBody::kMouthHappy);

  b->setLookingAngleInstant(90);
  // y grows downwards, so 90 degrees puts the pupil straight below the middle at the full look
  // distance. Calling without an angle brings it back to the middle.
  EXPECT_NEAR(b->leftEye()->pupil()->y(), CharacterEye::kLookDistance, 1e-9);
  b->setLookingAngleInstant();
  EXPECT_NEAR(distanceBetween(b->leftEye()->pupil()->position()), 0, 1e-9);

  b->hideFace();
  b->setWhite(true);
  EXPECT_FALSE(b->faceRoot()->isVisible());
  EXPECT_EQ(frameOf(b->body), "objectAppleWhite");
  // Changing to white and back must keep the body sprite as the first child; placed later, it
  // would be drawn over the face.
  EXPECT_EQ(b->innerGroup()->children().front(), b->body);
  b->unlock();
  EXPECT_TRUE(b->faceRoot()->isVisible());
  EXPECT_EQ(frameOf(b->body), "objectApple");
  EXPECT_EQ(b->innerGroup()->children().front(), b->body);
}

// Speech is counted by a change of the last clip number, so a clip has to differ from the one
// before it to be noticed. With 40 tries, from 11 to 29 positives pass, a wide band around the
// expected 20.
TEST_F(BodyStates, JumpAlwaysSpeaksAndPositiveHalfTheTime) {
  auto b = make("Banana");
  int jumps = 0, positives = 0;
  const int tries = 40;
  for (int i = 0; i < tries; ++i) {
    const int lastJump = app().voices.lastClip("jump");
    const int lastPositive = app().voices.lastClip("positive");
    b->jump();
    b->positive();
    jumps += app().voices.lastClip("jump") != lastJump;
    positives += app().voices.lastClip("positive") != lastPositive;
    h().advance(60);  // past the voices' repeat guard
  }
  EXPECT_EQ(jumps, tries);
  EXPECT_GT(positives, tries / 4);
  EXPECT_LT(positives, tries * 3 / 4);
}

// Two seconds leave room for a scheduled blink to come due, and its reopening must not undo the
// dead look.
TEST_F(BodyStates, DeadShutsTheEyesForGood) {
  auto b = make("Banana");
  b->dead();
  h().advance(2000);  // blinks come and go without waking them
  EXPECT_TRUE(b->leftEye()->isDead());
  EXPECT_EQ(b->leftEye()->frame(), CharacterEye::kShut);
  EXPECT_EQ(b->rightEye()->frame(), CharacterEye::kShut);
}

// The skim zone is held separately because destroy() clears the character's own pointer to it. The
// sound loop ends at once, while the physics bodies are checked after two more frames, when the
// world has let go of them.
TEST_F(BodyStates, DestroyTakesEverythingWithItAndMayBeRepeated) {
  physics().start();
  auto b = make("Banana");
  b->setStarMan(true);
  auto skimmer = b->skimmer;
  b->destroy();
  EXPECT_TRUE(b->isRemoved());
  EXPECT_TRUE(skimmer->isRemoved());
  EXPECT_FALSE(b->skimmer);
  EXPECT_FALSE(audio().isChannelActive(Sounds::kStarManChannel));
  h().frames(2);  // the world drops both bodies
  EXPECT_EQ(physics().bodyOf(*skimmer), nullptr);
  EXPECT_EQ(b->physicsBody(), nullptr);
  b->destroy();
  // These calls come in on a character that is already gone but still held by the test, as a late
  // timer might hold it.
  b->makeMicro(true);  // late timers and power-ups find nothing to do
  b->setStarMan(true);
  b->fry();
  h().frames(10);
  EXPECT_FALSE(b->starMan);
}

}  // namespace
}  // namespace quorvel::test

namespace quorvel::test {
namespace {

// Here the character is removed as a plain display object, without destroy(). Its skim zone lives
// in the background layer, so removing the character from its own parent would not take the zone
// along by itself.
TEST_F(BodyStates, ABodyTakenOutOfTheTreeTakesItsSkimZoneWithIt) {
  physics().start();
  auto b = make("Banana");
  auto skimmer = b->skimmer;
  b->removeSelf();
  EXPECT_TRUE(skimmer->isRemoved());
  h().frames(1);
  EXPECT_EQ(physics().bodyOf(*skimmer), nullptr);
}

TEST_F(BodyStates, TheStateDumpNamesTheCharacterAndItsFace) {
  // The character stands at the default (160, 240), so this blade is exactly 100 units below it.
  // That is the nearestBlade in the dump, and with the blade there the mouth is expected to be
  // sad.
  blades_ = {{160, 340}};
  auto b = make("Banana");
  b->xmas();
  // One frame lets the character look at the blades before its state is read.
  h().frames(1);
  const nlohmann::json s = b->state();
  EXPECT_EQ(s["name"], "Banana");
  EXPECT_EQ(s["mode"], "playable");
  EXPECT_EQ(s["isSensor"], true);
  EXPECT_EQ(s["hat"], "christmasHat");
  EXPECT_EQ(s["mouth"], CharacterBody::kMouthSad);
  EXPECT_DOUBLE_EQ(s["nearestBlade"].get<double>(), 100);
}

}  // namespace
}  // namespace quorvel::test
