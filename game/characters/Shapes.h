#pragma once
// `shapes`: the physics outline of every character sprite, read from data/shapes.json (the
// export form of a physics-shape editor: per sprite a list of fixtures, each a convex polygon
// as a flat x1, y1, x2, y2 ... list or a circle radius, in pixels of the four-times art,
// relative to the sprite's centre). physicsData(scale) gives a set scaled for one use; the
// character body asks for 0.25 x player size (body), 0.5 x player size (skim zone) and
// 0.25 x 0.4 x player size (micro).

#include <map>
#include <string>
#include <vector>

#include "engine/physics/BodyDef.h"

namespace quorvel {

// One fixture as the file gives it, unscaled.
struct OutlineFixture {
  std::string pe_fixture_id;
  double density = 2, friction = 0, bounce = 0;
  qv::CollisionFilter filter;
  std::vector<double> shape;  // flat vertex list; empty for a circle
  double radius = 0;          // circle fixture when shape is empty
};

// One scaled outline set: independent of every other set.
class Outlines {
 public:
  std::map<std::string, std::vector<OutlineFixture>> data;

  // Every fixture of that sprite as shapes for one multi-fixture body; empty when unknown.
  std::vector<qv::ShapeDef> get(const std::string& name) const;
  // The fixture id of one fixture (index from 0); "" when out of range.
  std::string getFixtureId(const std::string& name, std::size_t index) const;
  bool has(const std::string& name) const { return data.count(name) != 0; }
};

class Shapes {
 public:
  // Reads the outline file; false (with the reason in error()) when it is missing or broken, in
  // which case the table stays empty. Fixtures that are malformed are skipped one by one.
  bool load(const std::string& path);
  bool loadText(const std::string& jsonText);
  bool loaded() const { return loaded_; }
  const std::string& error() const { return error_; }

  // A fresh copy of the whole table with every coordinate (or radius) multiplied by scale.
  Outlines physicsData(double scale = 1.0) const;

 private:
  std::map<std::string, std::vector<OutlineFixture>> raw_;
  bool loaded_ = false;
  std::string error_;
};

}  // namespace quorvel
