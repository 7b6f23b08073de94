// assetgen: makes the game's generated assets.
//   assetgen sprites --out DIR [--data DIR]   every sprite sheet (and the physics outlines)
//   assetgen sounds  --out DIR [--data DIR]   effects, music and voice clips (themes: voiceThemes.json)
//   assetgen fonts   --out DIR                the game font
//   assetgen icons   --out DIR                the desktop and window icon, every size
//   assetgen --contact-sheet FILE.png [--sheet NAME] [--data DIR]
// DIR is the share folder (share/quorvel of the build tree). Exit status 0 on success, 1 when
// something could not be made, 2 on a usage error.

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tools/assetgen/ContactSheet.h"
#include "tools/assetgen/Icons.h"
#include "tools/assetgen/SpriteGenerator.h"

#ifdef QV_ASSETGEN_CHARACTERS
#include "tools/assetgen/characters/Characters.h"
#endif
#ifdef QV_ASSETGEN_AUDIO
#include "tools/assetgen/audio/AudioAssets.h"
#endif

namespace fs = std::filesystem;

namespace {

struct Options {
  std::string command;
  fs::path out;
  fs::path data = QV_SOURCE_DATA_DIR;
  fs::path contactSheet;
  std::string sheet;
};

int usage(const std::string& why) {
  std::cerr << "assetgen: " << why << "\n"
            << "usage: assetgen sprites|sounds|fonts|icons --out DIR [--data DIR]\n"
            << "       assetgen --contact-sheet FILE.png [--sheet NAME] [--data DIR]\n";
  return 2;
}

bool parse(int argc, char** argv, Options& options, std::string& why) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](auto& target) {
      if (i + 1 >= args.size()) {
        why = a + " needs a value";
        return false;
      }
      target = args[++i];
      return true;
    };
    if (a == "--out") {
      if (!value(options.out)) return false;
    } else if (a == "--data") {
      if (!value(options.data)) return false;
    } else if (a == "--contact-sheet") {
      if (!value(options.contactSheet)) return false;
      options.command = "contact-sheet";
    } else if (a == "--sheet") {
      if (!value(options.sheet)) return false;
    } else if (options.command.empty() && (a == "sprites" || a == "sounds" || a == "fonts" || a == "icons")) {
      options.command = a;
    } else {
      why = "unknown argument '" + a + "'";
      return false;
    }
  }
  if (options.command.empty()) {
    why = "no command given";
    return false;
  }
  if (options.command != "contact-sheet" && options.out.empty()) {
    why = options.command + " needs --out DIR";
    return false;
  }
  return true;
}

int sprites(const Options& options) {
  const assetgen::SpriteRunResult result =
      assetgen::generateSheets(assetgen::allSheetJobs(options.out, options.data));
  bool ok = result.ok;
#ifdef QV_ASSETGEN_CHARACTERS
  ok = assetgen::characters::writeOutlines(options.data, options.out / "data") && ok;
#endif
  std::cout << "assetgen: sprites: " << result.written << " sheets written, " << result.kept
            << " up to date\n";
  return ok ? 0 : 1;
}

int sounds(const Options& options) {
#ifdef QV_ASSETGEN_AUDIO
  return assetgen::audio::generateSounds(options.out, options.data) ? 0 : 1;
#else
  (void)options;
  std::cout << "assetgen: sounds: the sound generator is not built in yet; nothing made\n";
  return 0;
#endif
}

int fonts(const Options& options) {
#ifdef QV_ASSETGEN_AUDIO
  return assetgen::audio::installFonts(options.out) ? 0 : 1;
#else
  (void)options;
  std::cout << "assetgen: fonts: the font installer is not built in yet; nothing made\n";
  return 0;
#endif
}

}  // namespace

// Frees the font caches Cairo's text and fontconfig keep for the process, so leak checkers see
// only real leaks. Runs after every surface and context is gone.
struct FontCacheRelease {
  FontCacheRelease() = default;
  FontCacheRelease(const FontCacheRelease&) = delete;
  FontCacheRelease& operator=(const FontCacheRelease&) = delete;
  ~FontCacheRelease() {
    cairo_debug_reset_static_data();
    FcFini();
  }
};

int run(int argc, char** argv);

int main(int argc, char** argv) {
  FontCacheRelease release;
  return run(argc, argv);
}

int run(int argc, char** argv) {
  Options options;
  std::string why;
  if (!parse(argc, argv, options, why)) return usage(why);
  if (options.command == "sprites") return sprites(options);
  if (options.command == "sounds") return sounds(options);
  if (options.command == "fonts") return fonts(options);
  if (options.command == "icons") return assetgen::writeIcons(options.out) ? 0 : 1;
  const fs::path share = options.out.empty() ? fs::path(".") : options.out;
  return assetgen::writeContactSheet(assetgen::allSheetJobs(share, options.data), options.sheet,
                                     options.contactSheet)
             ? 0
             : 1;
}
