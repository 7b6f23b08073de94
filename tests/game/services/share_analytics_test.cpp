// Sharing from the game-over panel and the character select, the analytics events of a run with
// a continue, and a run whose services answer late, fail or never answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include "engine/display/Display.h"
#include "engine/display/Group.h"
#include "engine/display/SdlHandles.h"
#include "engine/display/RectShape.h"
#include "game/presentation/ColorSchemes.h"
#include "game/screens/Button.h"
#include "game/screens/GameOver.h"
#include "game/services/KestrowAnalytics.h"
#include "game/services/ShareGroup.h"
#include "game/state/GameVars.h"
#include "tests/game/services/ServicesFixture.h"

namespace quorvel::test {
namespace {

// Plays the game and shares pictures with recording fakes in place of the device's services, then
// checks what the recorders received and which files lie in the data directory. A share renders a
// display group to a named file there and then hands the file, an address and a message to the
// share sheet. The helpers here lead from a death to the game-over panel and are also the base for
// the analytics tests and for the runs with unreliable services. Simulated time is stepped with
// advance, so the length of each wait decides which stage of death, offer or panel a test sees.
class ShareFlow : public ServicesFixture {
 protected:
  void tapObject(const std::shared_ptr<qv::DisplayObject>& o) {
    const qv::Vec2 p = o->localToContent({0, 0});
    h().tap(p.x, p.y);
    h().advance(200);
  }
  // The run ends with this score and no continue; true once the panel shows its buttons.
  bool toPanelButtons(long score) {
    app().gameVars.score = score;
    game().character()->killObject();
    game().death()->takeSnapshot(30);  // as a lethal contact does
    for (int i = 0; i < 300; ++i) {
      h().advance(100);
      GameOver* panel = game().gameOver();
      if (panel && panel->shareButton() && panel->shareButton()->isVisible() &&
          panel->phase() == GameOver::Phase::Buttons)
        return true;
    }
    return false;
  }
  std::filesystem::path doc(const std::string& name) { return dataDir() / name; }
};

TEST_F(ShareFlow, SharingTwiceFromTheGameOverPanelSendsTheSnapshotThenTheWholeDisplay) {
  ASSERT_NO_FATAL_FAILURE(toPlay(on(qv::PlatformKind::IOS)));
  ASSERT_TRUE(toPanelButtons(0));
  // The first share depends on this snapshot; the second, once it has gone, falls back to the
  // whole display.
  ASSERT_TRUE(game().death()->captureGroup()) << "the death took its snapshot";
  tapObject(game().gameOver()->shareButton());
  ASSERT_EQ(fakes.shareSheet->shared.size(), 1u);
  // Refers into the recorder's list, so it is read before the second share adds to that list.
  const qv::ShareItems& first = fakes.shareSheet->shared[0];
  EXPECT_EQ(first.imageFile, "share.jpg");
  EXPECT_EQ(first.address, "https://store.example/ios/quorvel");
  EXPECT_EQ(first.message, "#quorvel by @doziradivuva");
  ASSERT_TRUE(std::filesystem::exists(doc("share.jpg")));
  // Both shares use the same filename, so the size must be taken before the second one writes over
  // it.
  const auto firstSize = std::filesystem::file_size(doc("share.jpg"));
  // Either outcome counts as gone: no group at all, or a group already removed from the display.
  EXPECT_TRUE(!game().death()->captureGroup() || game().death()->captureGroup()->isRemoved())
      << "the snapshot goes after its share";

  tapObject(game().gameOver()->shareButton());
  ASSERT_EQ(fakes.shareSheet->shared.size(), 2u);
  EXPECT_EQ(fakes.shareSheet->shared[1].imageFile, "share.jpg");
  const auto& written = app().shareGroup.written();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0].groupName, "captureGroup");
  EXPECT_EQ(written[1].groupName, "masterGroup");
  EXPECT_NE(std::filesystem::file_size(doc("share.jpg")), firstSize) << "the file was replaced";
  EXPECT_TRUE(screenOpen("gameOver")) << "the outcome of the sheet changes nothing";
}

struct Rgb { int r, g, b; };
// Rows are stepped by pitch because they may be padded. The bytes are copied rather than read
// through a cast, which avoids a misaligned read, and v starts at zero because a pixel of fewer
// than four bytes fills only part of it.
Rgb pixel(SDL_Surface* s, int x, int y) {
  const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + s->format->BytesPerPixel * x;
  Uint32 v = 0;
  std::memcpy(&v, p, s->format->BytesPerPixel);
  Uint8 r, g, b;
  SDL_GetRGB(v, s->format, &r, &g, &b);
  return {r, g, b};
}
// Compares channel by channel with a tolerance, since JPEG compression shifts colours slightly.
bool near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// What the first share shows: the screen at the moment of death, at half size, on a white card
// 7.5 units wide round it, in a frame 2 units wide in the "text" colour, all on one centre.
TEST_F(ShareFlow, TheFirstSharedPictureShowsTheMomentOfDeathInsideItsFrame) {
  ASSERT_NO_FATAL_FAILURE(toPlay(on(qv::PlatformKind::IOS)));
  ASSERT_TRUE(toPanelButtons(0));
  auto snap = game().death()->captureGroup();
  ASSERT_TRUE(snap);
  // The picture the snapshot holds, saved alone: what the share must show inside the card.
  std::shared_ptr<qv::DisplayObject> capture;
  // The snapshot also holds its surroundings, so the bare picture is picked out by name.
  for (const auto& child : snap->children())
    if (child->name == "capture") capture = child;
  ASSERT_TRUE(capture);
  // Must come before the share, which removes the snapshot. PNG is lossless, so this copy can
  // serve as the reference.
  ASSERT_TRUE(h().engine().display().saveObject(*capture, doc("capture.png").string()));
  tapObject(game().gameOver()->shareButton());
  ASSERT_EQ(app().shareGroup.written().size(), 1u);

  qv::SurfaceHandle shared(IMG_Load(doc("share.jpg").string().c_str()));
  qv::SurfaceHandle alone(IMG_Load(doc("capture.png").string().c_str()));
  ASSERT_TRUE(shared && alone);
  // 640x960 pixels: 2 pixels a unit. Picture 160 x 240, card 175 x 255, frame 179 x 259.
  EXPECT_EQ(shared->w, 358);
  // The height is 240 + 2 x 7.5 + 2 x 2 = 259 units, or 518 pixels; the width is 160 + 15 + 4 =
  // 179 units, or 358 pixels.
  EXPECT_EQ(shared->h, 518);
  EXPECT_EQ(alone->w, 320);
  EXPECT_EQ(alone->h, 480);
  const qv::Color text = app().colorSchemes.get("text");
  // Colour channels run from 0 to 1; adding 0.5 before the cut to int rounds to the nearest value,
  // so 0.5 becomes 128.
  const Rgb frame{int(text.r * 255 + 0.5), int(text.g * 255 + 0.5), int(text.b * 255 + 0.5)};
  // The frame is 4 pixels thick, so points one pixel in from an edge lie inside it: x = 356 in a
  // width of 358, y = 516 in a height of 518.
  for (auto [x, y] : {std::pair{1, 1}, {356, 1}, {1, 516}, {356, 516}, {179, 1}, {1, 259}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    EXPECT_TRUE(near(pixel(shared.get(), x, y), frame, 24)) << "the frame";
  }
  // The card's border runs from pixel 4 up to pixel 19, so points 10 or 11 pixels in from an edge
  // fall between frame and picture.
  for (auto [x, y] : {std::pair{10, 10}, {347, 10}, {10, 507}, {347, 507}, {179, 11}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    EXPECT_TRUE(near(pixel(shared.get(), x, y), {255, 255, 255}, 16)) << "the card";
  }
  // Inside the card, the picture: a grid of points matches the capture, point for point.
  int matching = 0, white = 0, points = 0;
  for (int gy = 1; gy <= 7; ++gy)
    for (int gx = 1; gx <= 5; ++gx) {
      // Spreads 5 x 7 = 35 points over the picture, clear of its edges: x from 53 to 266, y from
      // 60 to 420.
      const int ax = gx * 320 / 6, ay = gy * 480 / 8;
      const Rgb want = pixel(alone.get(), ax, ay);
      // The picture starts 19 pixels in: 4 of frame and 15 of card. A picture off centre would
      // shift every sample and break the match.
      const Rgb got = pixel(shared.get(), 19 + ax, 19 + ay);
      ++points;
      if (near(got, want, 40)) ++matching;
      if (near(got, {255, 255, 255}, 10)) ++white;
    }
  // At least 32 of the 35 points must match; the three spare ones allow for sharp edges blurred by
  // compression.
  EXPECT_GE(matching, points - 3) << "the picture stands inside its frame, on the card's centre";
  // At most 16 points may be near white. This catches a blank capture, which would match itself
  // perfectly.
  EXPECT_LT(white, points / 2) << "a picture of the game, not an empty card";
}

TEST_F(ShareFlow, ACharacterSelectShareLeavesTheGameOverPictureAlone) {
  ASSERT_NO_FATAL_FAILURE(toGame(on(qv::PlatformKind::Android)));
  // A plain named group stands in for the character select, since sharing needs only something to
  // render.
  auto screen = std::make_shared<qv::Group>();
  screen->name = "characterSelect";
  screen->insert(qv::newRect(100, 100));
  screen->setPosition(160, 240);
  game().layers().gui->insert(screen);
  ASSERT_TRUE(app().shareGroup.share({"share.jpg", game().layers().masterGroup, "first"}));
  const auto before = std::filesystem::last_write_time(doc("share.jpg"));
  const auto size = std::filesystem::file_size(doc("share.jpg"));
  ASSERT_TRUE(app().shareGroup.share({"characterSelect.jpg", screen, "My mulpables!"}));
  EXPECT_TRUE(std::filesystem::exists(doc("characterSelect.jpg")));
  // Time and size are both compared, because a rewrite with the same content would leave the size
  // unchanged.
  EXPECT_EQ(std::filesystem::last_write_time(doc("share.jpg")), before);
  EXPECT_EQ(std::filesystem::file_size(doc("share.jpg")), size);
  ASSERT_EQ(fakes.shareSheet->shared.size(), 2u);
  EXPECT_EQ(fakes.shareSheet->shared[1].address, "https://store.example/android/quorvel");
  EXPECT_EQ(fakes.shareSheet->shared[1].message, "My mulpables!");
}

TEST_F(ShareFlow, WhatCannotBeRenderedOrNamedSafelyIsNeitherWrittenNorShared) {
  ASSERT_NO_FATAL_FAILURE(toGame(on(qv::PlatformKind::IOS)));
  auto group = game().layers().masterGroup;
  struct Case { std::string filename; std::shared_ptr<qv::DisplayObject> group; };
  // Covers a path to the parent directory, a path to a subdirectory, an empty name and a good name
  // with nothing to render.
  const Case cases[] = {{"../escape.jpg", group}, {"a/b.jpg", group}, {"", group}, {"share.jpg", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filename);
    EXPECT_FALSE(app().shareGroup.share({c.filename, c.group, "x"}));
  }
  EXPECT_TRUE(fakes.shareSheet->shared.empty());
  // This is where the first case's name would resolve to if it were joined to the data directory.
  EXPECT_FALSE(std::filesystem::exists(dataDir().parent_path() / "escape.jpg"));
}

TEST_F(ShareFlow, TheSimulatorWritesThePictureButOpensNoSheet) {
  ASSERT_NO_FATAL_FAILURE(launch(on(qv::PlatformKind::Simulator)));
  auto group = std::make_shared<qv::Group>();
  group->insert(qv::newRect(50, 50));
  // Only launch was called, so no game scene is relied on and the group goes straight onto the
  // stage.
  h().engine().stage().insert(group);
  // Sharing still reports success here: the result follows the written picture, not the sheet.
  EXPECT_TRUE(app().shareGroup.share({"share.jpg", group, "x"}));
  EXPECT_TRUE(std::filesystem::exists(doc("share.jpg")));
  EXPECT_TRUE(fakes.shareSheet->shared.empty());
}

class AnalyticsFlow : public ShareFlow {
 protected:
  struct Expected { std::string action, label; double value; };
  // Checks the category of each event and drops it, leaving the parts that differ. It uses EXPECT
  // because ASSERT can't be used in a function that returns a value.
  std::vector<Expected> sent() {
    std::vector<Expected> out;
    for (const auto& e : fakes.analytics->events) {
      EXPECT_EQ(e.category, "userAction");
      out.push_back({e.action, e.label, e.value});
    }
    return out;
  }
};

TEST_F(AnalyticsFlow, ARunWithAContinueSendsItsEventsInOrder) {
  ASSERT_NO_FATAL_FAILURE(toPlay(on(qv::PlatformKind::IOS)));
  ASSERT_EQ(fakes.analytics->initialised.size(), 1u);
  EXPECT_EQ(fakes.analytics->initialised[0], std::make_pair(std::string("Quorvel"), std::string("UA-test")));
  // Drops whatever the launch sent, so that the list below begins with the first death.
  fakes.analytics->events.clear();
  app().gameVars.score = 12;
  game().character()->killObject();
  // Read straight after the death, since the value may have changed by the time the events are
  // compared.
  const double skill1 = app().gameVars.playerSkill;
  h().advance(2100);
  ASSERT_TRUE(screenOpen("continue"));
  ASSERT_TRUE(h().tapFrame("buttonYesUp"));
  h().advance(3000);
  h().tap(app().env.C.x, 400);  // the new life's first launch
  h().advance(300);
  game().character()->killObject();
  const double skill2 = app().gameVars.playerSkill;
  h().advance(1500);
  ASSERT_TRUE(screenOpen("gameOver"));
  // The second life may have added points, so the final score is read from the game rather than
  // assumed to be 12.
  const double score = static_cast<double>(app().gameVars.score);
  const std::vector<Expected> expected = {
      {"Total Deaths", "Deaths", 1},     {"Player skill", "Skill level", skill1},
      {"Offered continue", "Score", 12}, {"Continued", "Score", 12},
      {"Total Deaths", "Deaths", 2},     {"Player skill", "Skill level", skill2},
      {"Finished game", "Got Score", score},
  };
  const std::vector<Expected> got = sent();
  // Stops here on a wrong count, because the loop indexes both lists together.
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].action, expected[i].action);
    EXPECT_EQ(got[i].label, expected[i].label);
    EXPECT_EQ(got[i].value, expected[i].value);
  }
  // The runner's state shows the latest events.
  const nlohmann::json s = h().state();
  ASSERT_TRUE(s.contains("analytics"));
  EXPECT_EQ(s["analytics"]["sent"].back()["action"], "Finished game");
  EXPECT_EQ(s["analytics"]["sentTo"], "the test's recorder");
  EXPECT_TRUE(s["analytics"]["notSent"].empty());
}

// Where no service takes them, the state says so: nothing is shown as sent.
TEST_F(AnalyticsFlow, TheStateSaysWhatWasSentAndWhere) {
  // The flag fakes decides whether recorders are installed at all, and because is null where the
  // event is sent and no reason is given.
  struct Case { qv::PlatformKind platform; bool fakes; bool sent; const char* because; };
  const Case cases[] = {
      {qv::PlatformKind::IOS, true, true, nullptr},
      {qv::PlatformKind::Desktop, false, false, "no analytics service on this device"},
      {qv::PlatformKind::Android, true, false, "this platform sends no analytics"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.platform));
    auto options = on(c.platform);
    ASSERT_NO_FATAL_FAILURE(launch(options, c.fakes));
    app().kestrowanalytics.userAction("Finished game", "Got Score", 3);
    const nlohmann::json s = h().state()["analytics"];
    EXPECT_EQ(s["active"], c.sent);
    // The one event lands in exactly one of the two lists.
    EXPECT_EQ(s["sent"].size(), c.sent ? 1u : 0u);
    EXPECT_EQ(s["notSent"].size(), c.sent ? 0u : 1u);
    if (c.sent) {
      EXPECT_EQ(s["sentTo"], "the test's recorder");
      EXPECT_FALSE(s.contains("notSentBecause"));
    } else {
      EXPECT_TRUE(s["sentTo"].is_null());
      EXPECT_EQ(s["notSentBecause"], c.because);
      EXPECT_EQ(s["notSent"][0]["action"], "Finished game");
    }
  }
}

TEST_F(AnalyticsFlow, ADeclinedOfferIsSentAsCancelled) {
  ASSERT_NO_FATAL_FAILURE(toPlay(on(qv::PlatformKind::IOS)));
  fakes.analytics->events.clear();
  app().gameVars.score = 12;
  game().character()->killObject();
  h().advance(2100);
  ASSERT_TRUE(h().tapFrame("buttonNoUp"));
  h().advance(500);
  const auto got = sent();
  // The death and the skill level take the first two places, so the offer is at index 2 and the
  // refusal at 3. More events may follow, hence no exact count.
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[2].action, "Offered continue");
  EXPECT_EQ(got[3].action, "Cancelled continue");
  EXPECT_EQ(got[3].value, 12);
}

TEST_F(AnalyticsFlow, AndroidAndTheSimulatorSendNothing) {
  // Recorders are installed on both platforms, so empty lists mean that nothing was even
  // attempted.
  for (qv::PlatformKind platform : {qv::PlatformKind::Android, qv::PlatformKind::Simulator}) {
    SCOPED_TRACE(static_cast<int>(platform));
    ASSERT_NO_FATAL_FAILURE(launch(on(platform)));
    app().kestrowanalytics.userAction("Finished game", "Got Score", 3);
    EXPECT_TRUE(fakes.analytics->initialised.empty());
    EXPECT_TRUE(fakes.analytics->events.empty());
  }
}

// The same run, played three times on iOS: with no services at all, with services that never
// answer, and with services that answer late and with failures. Nothing in the game waits on
// them, so the three runs end alike.
class ServicesAnswering : public ShareFlow {
 protected:
  enum class Mode { Absent, Silent, LateAndFailing };
  // Repeats each kind of answer until the fake returns false, so that no waiting request is left
  // over. The answers are a refused sign-in, scores with empty names and negative numbers, and an
  // empty alias.
  void answerBadly() {
    qv::FakeLeaderboards& lb = *fakes.leaderboards;
    while (lb.answerSignIn(false)) {}
    qv::ScoreAnswer garbage;
    garbage.localPlayer = qv::ScoreEntry{"", -40, -1};
    garbage.entries = {{"", -1, 0}, {"x", 0, -5}};
    while (lb.answerScores(garbage)) {}
    while (lb.answerAliases({{"x", ""}})) {}
    while (lb.confirmScore()) {}
  }
  // Returns JSON, so a fatal failure in toPlay can't be passed on by ASSERT; it is checked by hand
  // and gives a null result, which the test looks for.
  nlohmann::json play(Mode mode) {
    toPlay(on(qv::PlatformKind::IOS), mode != Mode::Absent);
    if (::testing::Test::HasFatalFailure()) return {};
    if (mode == Mode::LateAndFailing) fakes.leaderboards->sendSignInEvent({false, true, "me"});
    auto advance = [&](double ms) {
      // Time moves in the same 500 ms steps in all modes, so only the answers given between steps
      // can make the runs differ.
      for (double t = 0; t < ms; t += 500) {
        h().advance(500);
        if (mode == Mode::LateAndFailing) answerBadly();
      }
    };
    for (int i = 0; i < 4; ++i) {
      h().tap(app().env.C.x, 300 + 20 * i);
      advance(500);
    }
    // A fixed score takes the result of the four launches out of the comparison.
    app().gameVars.score = 7;
    game().character()->killObject();
    advance(2500);
    EXPECT_TRUE(h().tapFrame("buttonNoUp")) << "the offer to keep going";
    advance(20000);  // the panel counts up and offers Play
    nlohmann::json s = h().state();
    nlohmann::json out;
    // Only the game's own sections are copied. The analytics section is left out because it
    // reports whether a service is present, which differs between modes by design.
    out["gameVars"] = s["gameVars"];
    out["settings"] = s["settings"];
    out["achievements"] = s["achievements"];
    out["screens"] = s["screens"];
    out["scene"] = s["scene"];
    // A missing section becomes null instead of an error, and then shows up as a difference
    // between runs.
    out["gameOver"] = s.value("gameOver", nlohmann::json());
    return out;
  }
};

TEST_F(ServicesAnswering, ARunPlaysTheSameWhateverTheServicesAnswer) {
  const nlohmann::json absent = play(Mode::Absent);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_FALSE(absent.is_null());
  ASSERT_TRUE(absent["screens"].is_array());
  // Guards against three runs that agree only because none of them got as far as the panel.
  EXPECT_NE(std::find(absent["screens"].begin(), absent["screens"].end(), "gameOver"), absent["screens"].end())
      << "the run reached its panel: " << absent["screens"].dump();
  // Each run needs an empty data directory; otherwise settings and achievements saved by the run
  // before would change its state.
  std::filesystem::remove_all(dataDir());
  std::filesystem::create_directories(dataDir());
  const nlohmann::json silent = play(Mode::Silent);
  ASSERT_FALSE(HasFatalFailure());
  std::filesystem::remove_all(dataDir());
  std::filesystem::create_directories(dataDir());
  const nlohmann::json late = play(Mode::LateAndFailing);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(silent, absent) << silent.dump(1) << "\n---\n" << absent.dump(1);
  EXPECT_EQ(late, absent) << late.dump(1) << "\n---\n" << absent.dump(1);
}

}  // namespace
}  // namespace quorvel::test
