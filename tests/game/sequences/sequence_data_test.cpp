// The shipped sequence list: it loads on every screen shape and keeps the rules the scheduler
// relies on and the promises a pattern makes to the player (announced, a way through past
// every kind of hazard, gone when it ends, harder as the difficulty rises).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "engine/core/Easing.h"
#include "game/hazards/SequenceRecord.h"
#include "game/hazards/Sequences.h"
#include "tests/support/Harness.h"

namespace quorvel {
namespace {

using nlohmann::json;

json shippedList() {
  std::ifstream in(qv::test::sourceDir() + "/data/sequences.json");
  EXPECT_TRUE(in) << "data/sequences.json";
  return json::parse(in, nullptr, false);
}

// From a 3:4 tablet to a 19.5:9 phone, 320 units wide.
const ExprGeometry kShapes[] = {{320, 426.67, 160, 213.33}, {320, 480, 160, 240},
                                {320, 568.89, 160, 284.44}, {320, 693.33, 160, 346.67}};

struct Pos { double x, y; };

// Where a hazard's timeline has taken it t ms after the pattern began.
Pos positionAt(const HazardEntry& h, double t) {
  Pos p{h.start.x, h.start.y};
  double begin = 0;
  for (const SequenceStep& s : h.positions) {
    if (t <= begin) break;
    double k = s.time > 0 ? std::min(1.0, (t - begin) / s.time) : 1.0;
    double e = qv::ease(qv::Easing::InOutQuad, k);
    if (s.x) p.x += (*s.x - p.x) * e;
    if (s.y) p.y += (*s.y - p.y) * e;
    begin += s.time;
  }
  return p;
}

double lengthOf(const HazardEntry& h) {
  double t = 0;
  for (const SequenceStep& s : h.positions) t += s.time;
  return t;
}

std::optional<double> firstTurnOn(const HazardEntry& h) {
  double t = 0;
  for (const SequenceStep& s : h.positions) {
    t += s.time;
    if (s.turnOn) return t;
  }
  return std::nullopt;
}

bool isLauncher(const HazardEntry& h) { return h.kind == HazardKind::Blade && h.start.arm == 3; }
bool hurts(const HazardEntry& h) {  // a blade the character must not touch
  return h.kind == HazardKind::Blade && !h.start.isRag && !isLauncher(h);
}

// How far from its centre a hazard shows (the saw's disc, the launcher's tube, the emitter).
double reach(const HazardEntry& h) {
  switch (h.kind) {
    case HazardKind::Blade:
      if (isLauncher(h)) return 45;
      return (h.start.isRag ? 95 : 85) * h.start.scale;
    case HazardKind::Laser: return 40;
    default: return 50;
  }
}

bool onScreen(Pos p, double r, const ExprGeometry& g) {
  return p.x + r > 0 && p.x - r < g.W && p.y + r > 0 && p.y - r < g.H;
}

struct Loaded {
  ExprGeometry g;
  std::vector<SequenceRecord> records;
};

std::vector<Loaded> loadAll() {
  json list = shippedList();
  std::vector<Loaded> out;
  for (const ExprGeometry& g : kShapes) {
    SequenceLoad load = loadSequenceRecords(list, g);
    EXPECT_TRUE(load.ok()) << "H " << g.H << ": " << load.error;
    out.push_back({g, load.records});
  }
  return out;
}

std::string label(const SequenceRecord& r) {
  return "record " + std::to_string(r.number) + " (" + r.name + ")";
}

TEST(SequenceData, EveryDifficultyFromOneToSevenIsWellStocked) {
  auto all = loadAll();
  const auto& records = all[0].records;
  EXPECT_GE(records.size(), 60u);
  std::map<int, int> perDifficulty;
  for (const auto& r : records) ++perDifficulty[r.difficulty];
  ASSERT_FALSE(perDifficulty.empty());
  EXPECT_EQ(perDifficulty.begin()->first, 1);
  EXPECT_EQ(perDifficulty.rbegin()->first, 7);
  for (int d = 1; d <= 7; ++d) EXPECT_GE(perDifficulty[d], 6) << "difficulty " << d;
  for (const auto& r : records) EXPECT_FALSE(r.toTest) << label(r) << " would replace every pattern";
}

TEST(SequenceData, OpensWithTheNineReferenceRecords) {
  auto all = loadAll();
  for (const Loaded& l : all) {
    const auto& r = l.records;
    ASSERT_GE(r.size(), 9u);
    const double cx = l.g.Cx, cy = l.g.Cy, W = l.g.W, H = l.g.H;
    EXPECT_EQ(r[0].difficulty, 6);
    ASSERT_EQ(r[0].pickups.size(), 3u);
    const Pos gold[] = {{cx + 100, 100}, {cx, 25}, {cx - 100, 100}};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(r[0].pickups[i].score, 3);
      EXPECT_EQ(*r[0].pickups[i].delay, 0);
      EXPECT_EQ(r[0].pickups[i].life, 2000);
      EXPECT_NEAR(r[0].pickups[i].x, gold[i].x, 1e-9);
      EXPECT_NEAR(r[0].pickups[i].y, gold[i].y, 1e-9);
    }
    const std::vector<std::vector<Pos>> trios = {
        {{50, 25}, {W - 50, 25}, {cx, H - 150}},
        {{50, H - 300}, {50, H - 200}, {W - 50, H - 200}},
        {{cx, H - 200}, {cx + 100, H - 200}, {cx - 100, H - 200}},
        {{25, 200}, {25, 100}, {W - 25, 100}},
        {{cx + 100, -20}, {cx - 100, -20}, {cx - 100, H - 150}},
        {{cx + 100, H - 200}, {cx - 100, H - 250}, {cx + 100, H - 300}},
        {{cx, H - 150}, {cx + 100, H - 200}, {cx - 100, H - 200}}};
    for (std::size_t k = 0; k < trios.size(); ++k) {
      const SequenceRecord& t = r[k + 1];
      EXPECT_EQ(t.difficulty, 1) << label(t);
      EXPECT_TRUE(t.blades.empty()) << label(t);
      ASSERT_EQ(t.pickups.size(), 3u) << label(t);
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(*t.pickups[i].delay, 200 * i) << label(t);
        EXPECT_EQ(t.pickups[i].life, 2000) << label(t);
        EXPECT_EQ(t.pickups[i].score, 1) << label(t);
        EXPECT_NEAR(t.pickups[i].x, trios[k][i].x, 1e-9) << label(t);
        EXPECT_NEAR(t.pickups[i].y, trios[k][i].y, 1e-9) << label(t);
      }
    }
    const SequenceRecord& wheels = r[8];
    EXPECT_EQ(wheels.difficulty, 1);
    ASSERT_EQ(wheels.blades.size(), 2u);
    for (int side = 0; side < 2; ++side) {
      const HazardEntry& h = wheels.blades[side];
      EXPECT_EQ(h.kind, HazardKind::Blade);
      EXPECT_TRUE(h.start.isRag);
      EXPECT_EQ(h.start.scale, 1);
      EXPECT_EQ(h.start.arm, 1);
      EXPECT_EQ(h.start.x, side == 0 ? -10 : W + 10);
      EXPECT_EQ(h.start.y, -H);
      EXPECT_EQ(h.start.dir, side == 0 ? 1 : -1);
      EXPECT_EQ(h.start.armAngle, side == 0 ? 180 : 0);
      ASSERT_TRUE(h.warning);
      EXPECT_EQ(h.warning->x, side == 0 ? 50 : W - 50);
      EXPECT_EQ(h.warning->y, 50);
      EXPECT_EQ(h.warning->arrows, std::vector<double>{90});
      ASSERT_EQ(h.positions.size(), 3u);
      EXPECT_EQ(h.positions[0].time, 500);
      EXPECT_EQ(h.positions[1].time, 5000);
      EXPECT_NEAR(*h.positions[1].y, cy + 180, 1e-9);
      EXPECT_EQ(h.positions[2].time, 500);
      EXPECT_EQ(*h.positions[2].x, side == 0 ? -200 : W + 200);
    }
    ASSERT_EQ(wheels.pickups.size(), 2u);
    EXPECT_EQ(*wheels.pickups[0].delay, 500);
    EXPECT_EQ(*wheels.pickups[1].delay, 700);
    EXPECT_EQ(wheels.pickups[0].life, 3500);
    EXPECT_NEAR(wheels.pickups[0].x, cx - 50, 1e-9);
    EXPECT_NEAR(wheels.pickups[1].x, cx + 50, 1e-9);
    EXPECT_NEAR(wheels.pickups[1].y, cy + 50, 1e-9);
  }
}

TEST(SequenceData, EachHazardEntryCarriesTheFieldsOfItsKind) {
  json list = shippedList();
  const std::map<std::string, std::set<std::string>> required = {
      {"blade", {"x", "y", "dir", "arm", "armAngle"}},
      {"laser", {"x", "y", "rotation"}},
      {"bomb", {"x", "y", "rotation", "speed"}},
      {"anvil", {"x"}}};
  const std::map<std::string, std::set<std::string>> allowed = {
      {"blade", {"x", "y", "dir", "scale", "arm", "armAngle", "isRag"}},
      {"laser", {"x", "y", "rotation"}},
      {"bomb", {"x", "y", "rotation", "speed"}},
      {"anvil", {"x"}}};
  for (std::size_t i = 0; i < list.size(); ++i) {
    for (const json& h : list[i].value("blades", json::array())) {
      std::string kind = h.value("isLaser", false)  ? "laser"
                         : h.value("isBomb", false) ? "bomb"
                         : h.value("isAnvil", false) ? "anvil"
                                                      : "blade";
      std::string at = "record " + std::to_string(i + 1) + " " + kind;
      ASSERT_TRUE(h.contains("start") && h.contains("positions")) << at;
      for (const std::string& f : required.at(kind)) EXPECT_TRUE(h["start"].contains(f)) << at << " lacks " << f;
      for (const auto& [f, v] : h["start"].items()) EXPECT_TRUE(allowed.at(kind).count(f)) << at << " has " << f;
      EXPECT_TRUE(h.contains("warning")) << at << " comes unannounced";
    }
  }
}

TEST(SequenceData, EveryHazardEndsOffScreenAndIsAnnouncedBeforeItArrives) {
  for (const Loaded& l : loadAll()) {
    for (const SequenceRecord& r : l.records) {
      for (std::size_t i = 0; i < r.blades.size(); ++i) {
        const HazardEntry& h = r.blades[i];
        std::string at = label(r) + " hazard " + std::to_string(i + 1) + " at H " + std::to_string(l.g.H);
        ASSERT_FALSE(h.positions.empty()) << at;
        ASSERT_TRUE(h.warning) << at;
        double warnAt = h.warning->delay.value_or(1);
        EXPECT_FALSE(h.warning->arrows.empty()) << at;
        switch (h.kind) {
          case HazardKind::Blade:
          case HazardKind::Laser: {
            // One y for everything when the pattern draws a height: only x can take it away.
            Pos end = positionAt(h, lengthOf(h));
            if (r.randomiseY) {
              EXPECT_TRUE(end.x + reach(h) <= 0 || end.x - reach(h) >= l.g.W) << at << " ends at x " << end.x;
            } else {
              EXPECT_FALSE(onScreen(end, reach(h), l.g)) << at << " ends at " << end.x << ", " << end.y;
            }
            if (h.kind == HazardKind::Laser) {
              auto on = firstTurnOn(h);
              ASSERT_TRUE(on) << at << " never charges";
              EXPECT_LE(warnAt, *on) << at;
            } else {
              std::optional<double> seen;
              for (double t = 0; t <= lengthOf(h) && !seen; t += 10) {
                Pos p = positionAt(h, t);
                if (r.randomiseY) p.y = l.g.Cy;
                if (onScreen(p, reach(h), l.g)) seen = t;
              }
              if (seen) {
                EXPECT_LE(warnAt, *seen) << at << " shows before its warning";
              }
              if (isLauncher(h)) {
                bool fires = std::any_of(h.positions.begin(), h.positions.end(),
                                         [](const SequenceStep& s) { return s.fire.has_value(); });
                EXPECT_TRUE(fires) << at;
              }
            }
            break;
          }
          case HazardKind::Bomb: {
            EXPECT_FALSE(onScreen({h.start.x, h.start.y}, 12, l.g)) << at << " waits in sight";
            auto on = firstTurnOn(h);
            ASSERT_TRUE(on) << at << " is never thrown";
            EXPECT_LE(warnAt, *on) << at;
            EXPECT_GT(h.start.speed, 0) << at;
            break;
          }
          case HazardKind::Anvil: {
            auto on = firstTurnOn(h);
            ASSERT_TRUE(on) << at << " never drops";
            EXPECT_LE(warnAt, *on + 1000) << at << ": it edges in 1000 ms after it is turned on";
            EXPECT_TRUE(h.warning->isAnvil) << at;
            break;
          }
        }
      }
    }
  }
}

// Every hazard kind as the player meets it, t ms after the pattern began (timeline already
// sped up): where it harms and how far around that point. Saws and launchers are discs, a
// fired rocket a disc on its straight flight, a firing laser its beam line, a launched bomb a
// disc falling under half gravity; an anvil does not cut but stands in the way (it shoves the
// character down), so it blocks its disc too. Buffing wheels only bump, and count for nothing.
constexpr double kGravity = 38 * 30;  // content units per second squared (the tuning's grav)

struct Harm {
  bool line = false;
  Pos a, b;          // a disc's centre (a), or the beam from a to b
  double radius = 0; // of the disc, or half the beam's thickness
};

double rotationAt(const HazardEntry& h, double t) {
  double r = h.start.rotation, begin = 0;
  for (const SequenceStep& s : h.positions) {
    if (t <= begin) break;
    const double k = s.time > 0 ? std::min(1.0, (t - begin) / s.time) : 1.0;
    if (s.rotation) r += (*s.rotation - r) * qv::ease(qv::Easing::InOutQuad, k);
    begin += s.time;
  }
  return r;
}

// The end time of each step that carries this action.
std::vector<std::pair<double, const SequenceStep*>> actions(const HazardEntry& h) {
  std::vector<std::pair<double, const SequenceStep*>> out;
  double t = 0;
  for (const SequenceStep& s : h.positions) {
    t += s.time;
    if (s.fire || s.turnOn || s.turnOff) out.push_back({t, &s});
  }
  return out;
}

Pos along(Pos p, double degrees, double d) {
  const double a = degrees * M_PI / 180;
  return {p.x + std::cos(a) * d, p.y + std::sin(a) * d};
}

std::vector<Harm> harmsAt(const HazardEntry& h, double t, const ExprGeometry& g) {
  std::vector<Harm> out;
  const Pos p = positionAt(h, t);
  switch (h.kind) {
    case HazardKind::Blade: {
      if (h.start.isRag) break;
      if (!isLauncher(h)) {
        out.push_back({false, p, p, 85 * h.start.scale});
        break;
      }
      bool fired = false;
      for (auto [at, step] : actions(h)) {
        if (!step->fire) continue;
        fired = fired || at <= t;
        // The rocket's straight 2000 ms flight, 1.5 screen heights long.
        if (t >= at && t <= at + 2000) {
          const Pos from = positionAt(h, at);
          out.push_back({false, along(from, *step->fire, g.H * 1.5 * (t - at) / 2000), {}, 10});
        }
      }
      if (!fired) out.push_back({false, p, p, 10});  // the loaded launcher knocks too
      break;
    }
    case HazardKind::Laser: {
      // Charging for 1000 ms after a turnOn, then firing until a turnOff.
      double firingFrom = -1;
      for (auto [at, step] : actions(h)) {
        if (at > t) break;
        if (step->turnOn) firingFrom = at + 1000;
        if (step->turnOff) firingFrom = -1;
      }
      if (firingFrom < 0 || t < firingFrom) break;
      const double rot = rotationAt(h, t);
      const Pos muzzle = along(p, rot, 78);
      out.push_back({true, along(muzzle, rot, -(g.H - g.Cx)), along(muzzle, rot, g.H + g.Cx), 2});
      break;
    }
    case HazardKind::Bomb: {
      auto on = firstTurnOn(h);
      if (!on || t < *on || t > *on + 10000) break;
      const double s = (t - *on) / 1000;
      Pos b = along({h.start.x, h.start.y}, h.start.rotation, h.start.speed * s);
      b.y += 0.5 * kGravity * 0.5 * s * s;
      out.push_back({false, b, b, 10});
      break;
    }
    case HazardKind::Anvil: {
      auto on = firstTurnOn(h);
      if (!on || t < *on) break;
      const double since = t - *on;
      double y = -200;
      if (since < 1000) y = -200 + 100 * qv::ease(qv::Easing::InOutQuad, since / 1000);
      else if (since < 1500) y = -100 + 125 * qv::ease(qv::Easing::InOutQuad, (since - 1000) / 500);
      else if (since < 4500) {
        const double s = (since - 1500) / 1000;
        y = 25 - 200 * s + 0.5 * kGravity * s * s;  // a small hop, then the fall
      } else break;
      out.push_back({false, {h.start.x, y}, {}, 50});
      break;
    }
  }
  return out;
}

double distanceTo(const Harm& harm, Pos q) {
  if (!harm.line) return std::hypot(q.x - harm.a.x, q.y - harm.a.y);
  const double dx = harm.b.x - harm.a.x, dy = harm.b.y - harm.a.y;
  const double len2 = dx * dx + dy * dy;
  const double k = len2 > 0 ? std::clamp(((q.x - harm.a.x) * dx + (q.y - harm.a.y) * dy) / len2, 0.0, 1.0) : 0;
  return std::hypot(q.x - harm.a.x - k * dx, q.y - harm.a.y - k * dy);
}

// The places a character can be in, on a grid over the band it can live in (clear of the top
// and of the mulper), carried forward step by step: from where it could be, it can move so far
// in a step, and it must not stand in harm's way. A pattern is fair when some place is always
// left that the character could have reached, whatever the hazards did before.
struct WayThrough {
  bool open = true;
  double closedAt = 0;
};

WayThrough wayThrough(const SequenceRecord& r, const ExprGeometry& g) {
  constexpr double kCell = 16, kCharacter = 22;  // a small character's half width
  // A step short enough that nothing passes over the character between two looks.
  constexpr double kStepMs = 50, kSpeed = 350;    // content units per second, any direction
  const double top = 30, bottom = g.H - 100;
  const int cols = static_cast<int>(g.W / kCell), rows = static_cast<int>((bottom - top) / kCell);
  const int reachCells = std::max(1, static_cast<int>(kSpeed * kStepMs / 1000 / kCell));
  double length = 0;
  for (const auto& h : r.blades) length = std::max(length, lengthOf(h));
  std::vector<char> can(static_cast<std::size_t>(cols * rows), 1), next(can.size());
  auto cell = [&](int c, int w) { return static_cast<std::size_t>(w * cols + c); };
  for (double t = 0; t <= length + 2000; t += kStepMs) {
    // Free places now.
    std::vector<char> freeNow(can.size(), 1);
    for (const auto& h : r.blades)
      for (const Harm& harm : harmsAt(h, t, g))
        for (int w = 0; w < rows; ++w)
          for (int c = 0; c < cols; ++c) {
            const Pos q{(c + 0.5) * kCell, top + (w + 0.5) * kCell};
            if (distanceTo(harm, q) < harm.radius + kCharacter) freeNow[cell(c, w)] = 0;
          }
    // Where it could have got to, then what of that is free.
    std::fill(next.begin(), next.end(), 0);
    bool any = false;
    for (int w = 0; w < rows; ++w)
      for (int c = 0; c < cols; ++c) {
        if (!freeNow[cell(c, w)]) continue;
        bool reach = false;
        for (int dw = -reachCells; dw <= reachCells && !reach; ++dw)
          for (int dc = -reachCells; dc <= reachCells && !reach; ++dc) {
            const int ww = w + dw, cc = c + dc;
            reach = ww >= 0 && ww < rows && cc >= 0 && cc < cols && can[cell(cc, ww)];
          }
        next[cell(c, w)] = reach;
        any |= reach;
      }
    if (!any) return {false, t};
    can.swap(next);
  }
  return {};
}

TEST(SequenceData, EveryPatternLeavesAWayThroughEveryKindOfHazard) {
  const json list = shippedList();
  // The shortest and the tallest screen, at the first pattern's pace and at the fastest.
  for (const ExprGeometry& g : {kShapes[0], kShapes[3]}) {
    SequenceLoad load = loadSequenceRecords(list, g);
    ASSERT_TRUE(load.ok()) << load.error;
    for (const SequenceRecord& r : load.records) {
      if (r.blades.empty()) continue;
      std::vector<std::optional<double>> heights = {std::nullopt};
      if (r.randomiseY) heights = {r.randomiseY->first, r.randomiseY->second};
      for (double pace : {0.65 + 0.25 * 29 / 30, 0.65})
        for (const auto& y : heights) {
          const SequenceRecord played = Sequences::transformed(r, false, y, pace, g.W);
          const WayThrough way = wayThrough(played, g);
          EXPECT_TRUE(way.open) << label(r) << " at H " << g.H << ", pace " << pace
                                << (y ? ", y " + std::to_string(*y) : std::string())
                                << ": no place left to be " << way.closedAt << " ms in";
        }
    }
  }
}

// The model itself: a wall of saws across the whole band leaves nowhere; one gap is enough.
TEST(SequenceData, TheWayThroughModelSeesAClosedScreen) {
  const ExprGeometry g = kShapes[1];
  auto record = [&](const std::string& hazards) {
    return loadSequenceRecords(json::parse("[{\"difficulty\": 1, \"blades\": [" + hazards + "]}]"), g).records.at(0);
  };
  // A laser sweeping top to bottom from the left edge, firing from 1000 ms on.
  const SequenceRecord sweep = record(R"({"isLaser": true, "start": {"x": -60, "y": 0, "rotation": 0},
      "positions": [{"time": 10, "turnOn": true}, {"time": 1500}, {"time": 3000, "y": 480}, {"time": 10, "turnOff": true}]})");
  EXPECT_FALSE(wayThrough(sweep, g).open) << "a beam swept down the whole band cannot be crossed";
  // Saws every 80 units over the whole band leave nowhere; a clearing of them, a place.
  std::string wall, gapped;
  for (int x = 0; x <= 320; x += 80)
    for (int y = 30; y <= 430; y += 80) {
      const std::string saw = "{\"start\": {\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) +
                              ", \"dir\": 1, \"scale\": 0.6, \"arm\": 1, \"armAngle\": 180}, \"positions\": [{\"time\": 2000}]}";
      wall += (wall.empty() ? "" : ",") + saw;
      if (std::hypot(x - 160, y - 190) > 100) gapped += (gapped.empty() ? "" : ",") + saw;
    }
  EXPECT_FALSE(wayThrough(record(wall), g).open);
  EXPECT_TRUE(wayThrough(record(gapped), g).open);
  // A bomb thrown across: it harms only once launched.
  const SequenceRecord bomb = record(R"({"isBomb": true, "start": {"x": -20, "y": 300, "rotation": 0, "speed": 300},
      "positions": [{"time": 500, "turnOn": true}, {"time": 2000}]})");
  EXPECT_TRUE(harmsAt(bomb.blades[0], 400, g).empty());
  ASSERT_EQ(harmsAt(bomb.blades[0], 1500, g).size(), 1u);
  EXPECT_NEAR(harmsAt(bomb.blades[0], 1500, g)[0].a.x, 280, 1e-9);
  EXPECT_NEAR(harmsAt(bomb.blades[0], 1500, g)[0].a.y, 300 + 0.5 * 1140 * 0.5, 1e-9);
}

TEST(SequenceData, StarsSitInReachAndNeverInsideASaw) {
  for (const Loaded& l : loadAll()) {
    for (const SequenceRecord& r : l.records) {
      for (const PickupEntry& p : r.pickups) {
        std::string at = label(r) + " star at " + std::to_string(p.x) + ", " + std::to_string(p.y);
        EXPECT_GE(p.x, 15) << at;
        EXPECT_LE(p.x, l.g.W - 15) << at;
        EXPECT_GE(p.y, -30) << at;
        EXPECT_LE(p.y, l.g.H - 120) << at << ": the mulper waits below";
        for (const auto& h : r.blades) {
          if (!hurts(h)) continue;
          Pos b = positionAt(h, p.delay.value_or(1));
          if (r.randomiseY) b.y = p.y;
          EXPECT_GT(std::hypot(b.x - p.x, b.y - p.y), reach(h) + 25) << at;
        }
      }
      if (!r.blades.empty() && r.endAt) {
        // As played, endAt is sped up with the rest: the next pattern still comes in while
        // this one plays, as much ahead of its end as authored, times the pace.
        for (double pace : {0.65 + 0.25 * 29 / 30, 0.65}) {
          const SequenceRecord played = Sequences::transformed(r, false, std::nullopt, pace, l.g.W);
          double length = 0;
          for (const auto& h : played.blades) length = std::max(length, lengthOf(h));
          ASSERT_TRUE(played.endAt);
          EXPECT_NEAR(*played.endAt, *r.endAt * pace, 1e-6) << label(r);
          EXPECT_LT(*played.endAt, length + 100) << label(r) << ": endAt overlaps the pattern's end";
        }
      }
    }
  }
}

TEST(SequenceData, UsesEveryKindOfHazardAndEveryDevice) {
  auto records = loadAll()[0].records;
  std::set<std::string> seen;
  for (const auto& r : records) {
    if (r.randomiseY) seen.insert("randomiseY");
    if (r.endAt) seen.insert("endAt");
    for (const auto& h : r.blades) {
      if (h.kind == HazardKind::Laser) {
        seen.insert("laser");
        bool charged = false;
        for (const auto& s : h.positions) {
          if (charged && s.rotation) seen.insert("sweeping laser");
          if (s.turnOn) charged = true;
          if (s.turnOff) charged = false;
        }
      }
      if (h.kind == HazardKind::Bomb) seen.insert("bomb");
      if (h.kind == HazardKind::Anvil) seen.insert("anvil");
      if (h.kind == HazardKind::Blade) {
        if (h.start.isRag) seen.insert("buffing wheel");
        else if (h.start.arm == 1) seen.insert("long arm");
        else if (h.start.arm == 2) seen.insert("short arm");
        else if (h.start.arm == 3) seen.insert("launcher");
      }
      if (h.warning && !h.warning->arrows.empty()) seen.insert("arrows");
    }
  }
  for (const char* k : {"randomiseY", "endAt", "laser", "sweeping laser", "bomb", "anvil",
                        "buffing wheel", "long arm", "short arm", "launcher", "arrows"})
    EXPECT_TRUE(seen.count(k)) << k;
}

// A rough threat count: each saw, beam, bomb and rocket counts 1, an anvil (it shoves, it does
// not cut) 1/2, a buffing wheel 1/4.
double threat(const SequenceRecord& r) {
  double n = 0;
  for (const auto& h : r.blades) {
    if (h.kind == HazardKind::Laser || h.kind == HazardKind::Bomb) n += 1;
    else if (h.kind == HazardKind::Anvil) n += 0.5;
    else if (h.start.isRag) n += 0.25;
    else if (isLauncher(h))
      n += static_cast<double>(std::count_if(h.positions.begin(), h.positions.end(),
                                             [](const SequenceStep& s) { return s.fire.has_value(); }));
    else n += 1;
  }
  return n;
}

TEST(SequenceData, ThreatRisesWithDifficultyAndSixCarriesItsShare) {
  std::map<int, std::pair<double, int>> sum;
  std::map<int, int> breathers;  // patterns of stars alone
  const auto lists = loadAll();  // held: a range over a member of a temporary would dangle
  for (const auto& r : lists[0].records) {
    sum[r.difficulty].first += threat(r);
    sum[r.difficulty].second += 1;
    if (r.blades.empty()) ++breathers[r.difficulty];
  }
  auto mean = [&](int d) { return sum[d].first / std::max(1, sum[d].second); };
  for (int d = 2; d <= 5; ++d) EXPECT_GT(mean(d), mean(d - 1)) << "difficulty " << d;
  EXPECT_GT(mean(7), mean(5));
  // Every sixth pattern is a 6: a breather now and then, but threat most of the time.
  EXPECT_GT(mean(6), mean(3));
  EXPECT_LE(breathers[6], 2);
  EXPECT_GE(sum[6].second - breathers[6], 5);
}

}  // namespace
}  // namespace quorvel
