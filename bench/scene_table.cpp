// The scene table: each of the game's real scenes (Scenes.h), reached and driven through the
// game's own code in a real window at 640x1138, its milliseconds a frame (the engine's step and
// the drawing, presented) on SDL's software renderer and on OpenGL, and its ratio to drawing as
// many raw textured quads as the scene drew objects, on the same renderer in the same window.
// Then the start-up: the game binary itself, launched in an OpenGL window, its first frame on
// screen (from the launch, seen from outside through --frame-times) and its resident memory
// once the home menu is up with every sound loaded (OpenAL Soft's null output, so that the
// sounds are decoded as they would be for a speaker).
//
//   xvfb-run -a -s "-screen 0 1280x1280x24" taskset -c 12,13 bin/scene_table [--frames=N]
//       [--renderers=software,opengl] [--launches=N] [--no-startup] [--scenes=TEXT] [--quorvel=PATH]
//       [--shots=DIR]
//
// --shots=DIR saves each scene's last measured frame as DIR/<scene>-<renderer>.png, to compare
// what two builds draw.
//
// A real window is needed (an X display, Xvfb will do): an offscreen surface's present does
// nothing, so OpenGL would not even finish its frames there. Each figure names its renderer.

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/RawDraw.h"
#include "bench/Scenes.h"
#include "engine/display/Display.h"

extern char** environ;

namespace {

using namespace quorvel;
using namespace quorvel::bench;
using Ms = std::chrono::duration<double, std::milli>;
using Steady = std::chrono::steady_clock;

constexpr int kWidth = 640, kHeight = 1138;
constexpr double kResidentAtMs = 7000;  // wall clock after the launch

struct Figure {
  double ms = 0, rawMs = 0;
  int drawn = 0;
  double shadedK = -1;  // OpenGL: thousands of pixels shaded a frame; -1 when not counted
  std::string renderer, note, error;
};

struct SceneSetup {
  std::string name;
  std::function<std::unique_ptr<GameSession>(const SessionOptions&)> make;
  int warmFrames = 30;   // drawn before the measurement
  int maxFrames = 1 << 30;  // the scene lasts this long (the curtain)
  // The scene's own driving before every frame, and what the table notes about it.
  std::function<std::function<void(int)>(GameSession&)> driver;
  std::function<std::string(GameSession&)> note;
};

std::vector<SceneSetup> scenes() {
  std::vector<SceneSetup> list;
  list.push_back({"busiest pattern (3 lasers, 4 blades, rockets, flies)", busiestPatternScene, 30, 1 << 30,
                  [](GameSession& s) { return [&s](int f) { busiestPatternFrame(s, f); }; }, nullptr});
  // The busy run keeps its driver alive for the whole measurement.
  auto busy = std::make_shared<std::unique_ptr<BusyRun>>();
  list.push_back({"busy run", [](const SessionOptions& o) { return hovering(o, true); }, BusyRun::kWarmFrames,
                  1 << 30,
                  [busy](GameSession& s) {
                    *busy = std::make_unique<BusyRun>(s, true, true, true, false);
                    return [busy](int) { (*busy)->beforeFrame(); };
                  },
                  [busy](GameSession& s) {
                    std::string n = std::to_string(splatCount(s)) + " splats at the end";
                    if (*busy && !(*busy)->alive()) n += "; the character fell";
                    return n;
                  }});
  list.push_back({"character select, busiest page", selectBusiestPage, 30, 1 << 30, nullptr, nullptr});
  // The death's splats land and grow for 1.1 s: every frame of it.
  list.push_back({"death splash (40 splats)", deathSplash, 0, 66, nullptr, nullptr});
  // The curtain drops for 3.5 s after the panel opens: 10 frames of warm-up, then up to 200.
  list.push_back({"game-over curtain", gameOverCurtain, 10, 200, nullptr, nullptr});
  list.push_back({"idle hover", [](const SessionOptions& o) { return hovering(o); }, 30, 1 << 30, nullptr, nullptr});
  list.push_back({"home menu", homeMenu, 30, 1 << 30, nullptr, nullptr});
  list.push_back({"play field", playField, 30, 1 << 30, nullptr, nullptr});
  return list;
}

std::string gShots;  // --shots=DIR

std::string shotName(const std::string& scene, bool software) {
  std::string n;
  for (char c : scene.substr(0, scene.find(" ("))) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
  return n + (software ? "-software.png" : "-opengl.png");
}

// The pixels OpenGL shades from construction to finish(), counted by the driver (the fragment
// shader's runs, where the extension is there): the fill of the frames, whatever else runs on
// the machine, where their milliseconds move with it. -1 when not counted.
class PixelsShaded {
 public:
  explicit PixelsShaded(bool software) {
    if (software || !SDL_GL_GetCurrentContext() || !SDL_GL_ExtensionSupported("GL_ARB_pipeline_statistics_query"))
      return;
    gen_ = reinterpret_cast<void (*)(int, unsigned*)>(SDL_GL_GetProcAddress("glGenQueries"));
    begin_ = reinterpret_cast<void (*)(unsigned, unsigned)>(SDL_GL_GetProcAddress("glBeginQuery"));
    end_ = reinterpret_cast<void (*)(unsigned)>(SDL_GL_GetProcAddress("glEndQuery"));
    get_ = reinterpret_cast<void (*)(unsigned, unsigned, unsigned long long*)>(
        SDL_GL_GetProcAddress("glGetQueryObjectui64v"));
    del_ = reinterpret_cast<void (*)(int, const unsigned*)>(SDL_GL_GetProcAddress("glDeleteQueries"));
    if (!gen_ || !begin_ || !end_ || !get_ || !del_) return;
    gen_(1, &query_);
    begin_(kFragmentShaderInvocations, query_);
    counting_ = true;
  }
  ~PixelsShaded() { finish(); }
  long long finish() {
    if (!counting_) return -1;
    counting_ = false;
    end_(kFragmentShaderInvocations);
    unsigned long long n = 0;
    get_(query_, kQueryResult, &n);
    del_(1, &query_);
    return static_cast<long long>(n);
  }

 private:
  static constexpr unsigned kFragmentShaderInvocations = 0x82F4, kQueryResult = 0x8866;
  void (*gen_)(int, unsigned*) = nullptr;
  void (*begin_)(unsigned, unsigned) = nullptr;
  void (*end_)(unsigned) = nullptr;
  void (*get_)(unsigned, unsigned, unsigned long long*) = nullptr;
  void (*del_)(int, const unsigned*) = nullptr;
  unsigned query_ = 0;
  bool counting_ = false;
};

Figure measureScene(const SceneSetup& scene, bool software, int frames) {
  Figure fig;
  SessionOptions o;
  o.autoplay = false;
  o.headless = false;
  o.softwareWindow = software;
  o.pixelWidth = kWidth;
  o.pixelHeight = kHeight;
  auto s = scene.make(o);
  if (!s) {
    fig.error = "the scene was not reached";
    return fig;
  }
  qv::Engine& engine = s->engine();
  fig.renderer = engine.display().rendererName();
  if (software != (fig.renderer == "software")) {
    fig.error = "asked for " + std::string(software ? "software" : "OpenGL") + ", got " + fig.renderer;
    return fig;
  }
  std::function<void(int)> before = scene.driver ? scene.driver(*s) : nullptr;
  int frame = 0;
  for (int i = 0; i < scene.warmFrames; ++i, ++frame) {
    if (before) before(frame);
    s->drawnFrame();
  }
  frames = std::min(frames, scene.maxFrames);
  long drawn = 0;
  PixelsShaded shaded(software);
  double longest = 0;
  const auto start = Steady::now();
  for (int i = 0; i < frames; ++i, ++frame) {
    if (before) before(frame);
    const auto frameStart = Steady::now();
    engine.frame();
    engine.render();
    longest = std::max(longest, Ms(Steady::now() - frameStart).count());
    drawn += engine.display().lastFrameStats().objectsDrawn;
  }
  fig.ms = Ms(Steady::now() - start).count() / frames;
  if (const long long n = shaded.finish(); n >= 0) fig.shadedK = n / 1000.0 / frames;
  if (!gShots.empty()) engine.display().saveWindow(gShots + "/" + shotName(scene.name, software));
  fig.drawn = static_cast<int>(drawn / frames);
  fig.rawMs = rawDrawMs(engine, fig.drawn, 60);
  if (scene.note) fig.note = scene.note(*s);
  // A scene of a set length (a moment of the game) notes its worst frame too.
  if (scene.maxFrames < (1 << 30)) {
    char b[64];
    std::snprintf(b, sizeof b, "longest frame %.1f ms", longest);
    fig.note += (fig.note.empty() ? "" : ", ") + std::string(b);
  }
  return fig;
}

// ---- start-up -------------------------------------------------------------------------------

struct Launch {
  double firstFrameMs = -1;  // from the launch to the first frame's line in --frame-times
  double rssMb = -1, peakMb = -1;  // resident 7 s after the launch, and its peak before it quit
  std::vector<std::string> lines;  // the start-up lines of its log
  std::string error;
};

double statusMb(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + key.size()) / 1024.0;  // kB
  return -1;
}

int lineCount(const std::string& path) {
  std::ifstream in(path);
  int n = 0;
  std::string line;
  while (std::getline(in, line)) ++n;
  return n;
}

Launch launchGame(const std::string& binary, const std::string& shareDir, int run) {
  Launch l;
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("qv-scene-table-" + std::to_string(::getpid()) + "-" +
                                                    std::to_string(run));
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir / "data", ec);
  const std::string script = (dir / "script.txt").string(), times = (dir / "times.csv").string(),
                    log = (dir / "log.txt").string();
  {
    std::ofstream s(script);
    s << "at 0 setting hasPickedStarter true\nat 0 setting hadXmasSpecial true\nat 9000 quit\n";
  }
  { std::ofstream t(times); }  // watched before the game opens it
  const int watch = inotify_init1(IN_CLOEXEC);
  inotify_add_watch(watch, times.c_str(), IN_MODIFY);
  std::vector<std::string> args = {binary, "--size", "640x1138", "--seed", "1", "--data-dir",
                                   (dir / "data").string(), "--script", script, "--frame-times", times};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
  envStrings.push_back("ALSOFT_DRIVERS=null");  // a device: every sound decoded as for a speaker
  envStrings.push_back("QV_SHARE_DIR=" + shareDir);
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const auto start = Steady::now();
  if (posix_spawn(&pid, binary.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) {
    l.error = "cannot launch " + binary;
    posix_spawn_file_actions_destroy(&fa);
    close(watch);
    return l;
  }
  posix_spawn_file_actions_destroy(&fa);
  // The header is the first line; the first frame's line is the second.
  char buf[4096];
  while (l.firstFrameMs < 0) {
    const ssize_t n = read(watch, buf, sizeof buf);
    if (n <= 0) break;
    if (lineCount(times) >= 2) l.firstFrameMs = Ms(Steady::now() - start).count();
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      l.error = "the game ended before its first frame";
      close(watch);
      return l;
    }
  }
  close(watch);
  int status = 0;
  // The resident size 7 s after the launch (the home menu is up, every sound loaded; the game
  // quits at 9 s of its clock, so its teardown is not what is seen), and the peak before it quits.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    const double rss = statusMb(pid, "VmRSS"), peak = statusMb(pid, "VmHWM");
    if (rss > 0 && Ms(Steady::now() - start).count() <= kResidentAtMs) l.rssMb = rss;
    if (peak > 0) l.peakMb = peak;
    usleep(20 * 1000);
  }
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.find("behind the first frame") != std::string::npos || line.find("Display:") != std::string::npos)
      l.lines.push_back(line);
  fs::remove_all(dir, ec);
  return l;
}

std::string fmt(double v, int decimals = 1) {
  if (v < 0) return "-";
  char b[32];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 180;
  int launches = 3;
  bool startup = true;
  std::vector<std::string> renderers = {"software", "opengl"};
  std::string only;  // measure only the scenes whose name holds this
#ifdef QV_QUORVEL_BIN
  std::string binary = QV_QUORVEL_BIN;
#else
  std::string binary = "quorvel";
#endif
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--frames=", 0) == 0) frames = std::max(1, std::atoi(a.c_str() + 9));
    else if (a.rfind("--launches=", 0) == 0) launches = std::max(1, std::atoi(a.c_str() + 11));
    else if (a == "--no-startup") startup = false;
    else if (a.rfind("--scenes=", 0) == 0) only = a.substr(9);
    else if (a.rfind("--quorvel=", 0) == 0) binary = a.substr(10);
    else if (a.rfind("--shots=", 0) == 0) {
      gShots = a.substr(8);
      std::error_code ec;
      std::filesystem::create_directories(gShots, ec);
      if (ec) {
        std::fprintf(stderr, "scene_table: cannot make %s: %s\n", gShots.c_str(), ec.message().c_str());
        return 2;
      }
    }
    else if (a.rfind("--renderers=", 0) == 0) {
      renderers.clear();
      std::stringstream list(a.substr(12));
      for (std::string r; std::getline(list, r, ',');) renderers.push_back(r);
    } else {
      std::fprintf(stderr, "usage: scene_table [--frames=N] [--renderers=software,opengl] [--launches=N] "
                           "[--no-startup] [--scenes=TEXT] [--quorvel=PATH] [--shots=DIR]\n");
      return 2;
    }
  }
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::fprintf(stderr, "scene_table measures real windows: run it under an X display, e.g.\n"
                         "  xvfb-run -a -s \"-screen 0 1280x1280x24\" %s\n", argv[0]);
    return 2;
  }
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
  // An output device, as a player's game has one (its mixer runs), without a sound card.
  if (!std::getenv("ALSOFT_DRIVERS")) setenv("ALSOFT_DRIVERS", "null", 1);

  auto list = scenes();
  if (!only.empty())
    std::erase_if(list, [&](const SceneSetup& scene) { return scene.name.find(only) == std::string::npos; });
  std::map<std::string, std::map<std::string, Figure>> table;  // scene -> renderer -> figure
  for (const auto& r : renderers)
    for (const auto& scene : list) {
      std::fprintf(stderr, "measuring %s on %s ...\n", scene.name.c_str(), r.c_str());
      table[scene.name][r] = measureScene(scene, r == "software", frames);
    }

  std::printf("\nScenes at %dx%d in a window, %d frames each (step and drawing, presented); "
              "ratio: to as many raw textured quads on the same renderer\n\n", kWidth, kHeight, frames);
  std::printf("| scene |");
  for (const auto& r : renderers) std::printf(" %s ms | %s ratio |", r.c_str(), r.c_str());
  std::printf(" objects drawn | note |\n|---|");
  for (std::size_t i = 0; i < renderers.size(); ++i) std::printf("---|---|");
  std::printf("---|---|\n");
  for (const auto& scene : list) {
    std::printf("| %s |", scene.name.c_str());
    std::string note, drawn;
    for (const auto& r : renderers) {
      const Figure& f = table[scene.name][r];
      if (!f.error.empty()) {
        std::printf(" %s: %s | |", f.renderer.c_str(), f.error.c_str());
        continue;
      }
      std::printf(" %s | %s |", fmt(f.ms).c_str(), f.rawMs > 0 ? fmt(f.ms / f.rawMs).c_str() : "-");
      if (drawn.empty()) drawn = std::to_string(f.drawn);
      if (!f.note.empty()) note += (note.empty() ? "" : "; ") + r + ": " + f.note;
    }
    std::printf(" %s | %s |\n", drawn.c_str(), note.c_str());
  }
  bool anyShaded = false;
  for (const auto& scene : list)
    for (const auto& r : renderers) anyShaded = anyShaded || table[scene.name][r].shadedK >= 0;
  if (anyShaded) {
    std::printf("\nPixels shaded a frame on OpenGL, in thousands (the fill, counted by the driver: it does "
                "not move with the load of the machine as the milliseconds do):");
    for (const auto& scene : list)
      for (const auto& r : renderers)
        if (const Figure& f = table[scene.name][r]; f.shadedK >= 0)
          std::printf(" %s %s;", scene.name.substr(0, scene.name.find(" (")).c_str(), fmt(f.shadedK).c_str());
    std::printf("\n");
  }
  if (!list.empty()) {  // --scenes that names none: the start-up alone
    std::printf("\nRenderers:");
    for (const auto& r : renderers) {
      const auto& f = table[list.front().name][r];
      std::printf(" %s = SDL's \"%s\" renderer;", r.c_str(), f.renderer.c_str());
    }
    std::printf("\n");
  }

  if (startup) {
    std::vector<double> first, rss, peak;
    std::vector<std::string> lines;
    std::string renderer;
    for (int i = 0; i < launches; ++i) {
      Launch l = launchGame(binary, shareDir(), i);
      if (!l.error.empty()) {
        std::printf("\nStart-up: %s\n", l.error.c_str());
        break;
      }
      first.push_back(l.firstFrameMs);
      rss.push_back(l.rssMb);
      peak.push_back(l.peakMb);
      lines = l.lines;
    }
    if (!first.empty()) {
      std::printf("\nStart-up of %s in a %dx%d window (its own choice of renderer: OpenGL where it exists), "
                  "median of %zu launches:\n", binary.c_str(), kWidth, kHeight, first.size());
      std::printf("| first frame on screen, ms from launch | resident MB at 7 s (home menu, every sound loaded) | "
                  "peak resident MB |\n|---|---|---|\n| %s | %s | %s |\n",
                  fmt(median(first)).c_str(), fmt(median(rss)).c_str(), fmt(median(peak)).c_str());
      std::printf("launches:");
      for (std::size_t i = 0; i < first.size(); ++i)
        std::printf(" %s ms / %s MB;", fmt(first[i]).c_str(), fmt(rss[i]).c_str());
      std::printf("\n");
      for (const auto& line : lines) std::printf("  log: %s\n", line.c_str());
    }
  }
  return 0;
}
