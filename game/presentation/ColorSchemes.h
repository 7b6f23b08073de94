#pragma once
// `colorSchemes`: every colour that is not a sprite's own pixels comes from a named scheme
// (menu backgrounds, text ink, the sky gradient with its clouds, the snow). Eight schemes are
// read once from data/colorSchemes.json; each "#rrggbb" entry becomes a colour whose
// components are the byte / 255 rounded up to thousandths. The current scheme is the run
// state's `colorScheme`, chosen at each creation of the game scene; before that there is none.
// A missing scheme or entry answers pure green and logs "Missing scheme: ", never a crash.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/display/Geometry.h"

namespace quorvel {

struct App;

class ColorSchemes {
 public:
  using ColorFunction = std::function<qv::Color()>;
  static constexpr qv::Color kMissing{0.f, 1.f, 0.f, 1.f};  // pure green

  // The schemes in table order. Our stores hold numbers only, so the settings key "scheme"
  // keeps a scheme's position in this list, counted from 1 ("morning" is 1, "xmas" 8).
  static const std::vector<std::string>& schemeNames();
  // 1-based position in schemeNames(); 0 for a name that is not a scheme.
  static int schemePosition(std::string_view name);

  // Does not take ownership of app, which must outlive this.
  explicit ColorSchemes(App& app);
  ColorSchemes(const ColorSchemes&) = delete;
  ColorSchemes& operator=(const ColorSchemes&) = delete;

  // Reads <share>/data/colorSchemes.json and converts every entry. A missing or broken file
  // is logged and leaves no schemes, so every lookup answers green.
  void init();
  // Converts a table of schemes (scheme name -> entry name -> "#rrggbb"). Entries that are not
  // colours and schemes the game does not know are logged, naming `source` and the field, and
  // left out. False when anything was left out.
  bool load(const nlohmann::json& table, std::string_view source);

  // Makes the scheme current for the playfield and the interface (gameVars.colorScheme and
  // colorSchemeUI). Unless noSave, stores its position under "scheme" and saves the settings
  // store. An unknown name is logged and changes nothing; false then.
  bool setScheme(const std::string& name, bool noSave = false);
  // The current scheme's name; "" before the first game scene.
  const std::string& getScheme() const;

  // An empty scheme name means the current scheme.
  qv::Color get(std::string_view entry, std::string_view scheme = {});
  // The colour as a function, for callers that colour objects later or repeatedly; a function
  // answering green when the entry is missing.
  ColorFunction getF(std::string_view entry, std::string_view scheme = {});
  // Red, green and blue of the entry in the current scheme, for colour transitions.
  std::vector<double> getTable(std::string_view entry);
  // Whether the scheme has the entry; nothing is logged.
  bool check(std::string_view entry, std::string_view scheme = {}) const;

  // The sky gradient's levels: consecutive levels from 1 whose bottom colour
  // ("grad_0" + level + "_01") exists; 0 for a missing scheme.
  int levelCount(std::string_view scheme = {}) const;

 private:
  using Scheme = std::map<std::string, qv::Color, std::less<>>;
  const Scheme* find(std::string_view scheme) const;
  const qv::Color* lookup(std::string_view entry, std::string_view scheme);

  App& app_;
  std::map<std::string, Scheme, std::less<>> schemes_;
};

}  // namespace quorvel
