/*
 * Turns outline JSON into physics shapes in two stages. loadText() checks the text and fills an
 * unscaled table, dropping entries it cannot use; load() adds reading the file and puts its path
 * in front of an error. physicsData() then copies that table and scales the copy, so the table
 * stays as read, and Outlines::get() builds engine shapes from such a copy for one named sprite.
 */
#include "game/characters/Shapes.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace quorvel {

namespace {

bool finite(double v) { return std::isfinite(v); }

// One fixture from the file; false when it cannot be used (it is then left out).
bool readFixture(const nlohmann::json& j, OutlineFixture& out) {
  if (!j.is_object()) return false;
  // A key that is absent, not a number or not finite leaves the default in place instead of
  // rejecting the fixture.
  auto number = [&](const char* key, double& into) {
    auto it = j.find(key);
    if (it != j.end() && it->is_number() && finite(it->get<double>())) into = it->get<double>();
  };
  if (auto id = j.find("pe_fixture_id"); id != j.end() && id->is_string()) out.pe_fixture_id = *id;
  number("density", out.density);
  number("friction", out.friction);
  number("bounce", out.bounce);
  if (auto f = j.find("filter"); f != j.end() && f->is_object()) {
    auto bits = [&](const char* key, auto& into, long lo, long hi) {
      auto it = f->find(key);
      if (it == f->end() || !it->is_number_integer()) return;
      const long v = it->get<long>();
      // The range is tested before narrowing, so 65536 for categoryBits is ignored and the default
      // stays, rather than wrapping to 0.
      if (v >= lo && v <= hi) into = static_cast<std::remove_reference_t<decltype(into)>>(v);
    };
    bits("categoryBits", out.filter.categoryBits, 0, 65535);
    bits("maskBits", out.filter.maskBits, 0, 65535);
    bits("groupIndex", out.filter.groupIndex, -32768, 32767);
  }
  if (auto s = j.find("shape"); s != j.end()) {
    // A shape key settles the matter: when its list is bad the fixture is rejected even if a
    // radius is also given. Six numbers are three vertices, the least a polygon can have, and an
    // odd count would leave an x without its y.
    if (!s->is_array() || s->size() < 6 || s->size() % 2 != 0 ||
        s->size() > 2 * static_cast<std::size_t>(qv::ShapeDef::kMaxPolygonVertices))
      return false;
    for (const auto& v : *s) {
      if (!v.is_number() || !finite(v.get<double>())) return false;
      out.shape.push_back(v.get<double>());
    }
    return true;
  }
  if (auto r = j.find("radius"); r != j.end() && r->is_number()) {
    out.radius = r->get<double>();
    return finite(out.radius) && out.radius > 0;
  }
  return false;
}

}  // namespace

bool Shapes::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    raw_.clear();
    loaded_ = false;
    error_ = "cannot read " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (!loadText(text.str())) {
    error_ = path + ": " + error_;
    return false;
  }
  return true;
}

bool Shapes::loadText(const std::string& jsonText) {
  raw_.clear();
  loaded_ = false;
  error_.clear();
  const nlohmann::json doc = nlohmann::json::parse(jsonText, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error_ = "not a table of outlines";
    return false;
  }
  std::size_t skipped = 0;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (!it.value().is_array()) {
      ++skipped;
      continue;
    }
    std::vector<OutlineFixture> fixtures;
    for (const auto& f : it.value()) {
      OutlineFixture fixture;
      if (readFixture(f, fixture)) fixtures.push_back(std::move(fixture));
      else ++skipped;
    }
    // A sprite with no usable fixture gets no entry, so has() is false for it.
    if (!fixtures.empty()) raw_[it.key()] = std::move(fixtures);
  }
  // error() can hold this text although the load succeeded; only the return value tells the two
  // apart.
  if (skipped) error_ = std::to_string(skipped) + " malformed outline entries skipped";
  loaded_ = true;
  return true;
}

Outlines Shapes::physicsData(double scale) const {
  Outlines set;
  set.data = raw_;  // a fresh copy: every set is independent of the others
  for (auto& [name, fixtures] : set.data) {
    for (OutlineFixture& f : fixtures) {
      // A coordinate of 40 at scale 0.25 becomes 10; density, friction, bounce and the filter are
      // kept as read.
      for (double& v : f.shape) v *= scale;
      f.radius *= scale;
    }
  }
  return set;
}

std::vector<qv::ShapeDef> Outlines::get(const std::string& name) const {
  std::vector<qv::ShapeDef> shapes;
  auto it = data.find(name);
  if (it == data.end()) return shapes;
  for (const OutlineFixture& f : it->second) {
    // An empty vertex list marks a circle; readFixture() lets one through only with a positive
    // radius.
    qv::ShapeDef s = f.shape.empty() ? qv::ShapeDef::circle(f.radius)
                                     : qv::ShapeDef::polygonFromFlatList(f.shape);
    s.density = f.density;
    s.friction = f.friction;
    s.bounce = f.bounce;
    s.filter = f.filter;
    shapes.push_back(std::move(s));
  }
  return shapes;
}

std::string Outlines::getFixtureId(const std::string& name, std::size_t index) const {
  auto it = data.find(name);
  if (it == data.end() || index >= it->second.size()) return "";
  return it->second[index].pe_fixture_id;
}

}  // namespace quorvel
