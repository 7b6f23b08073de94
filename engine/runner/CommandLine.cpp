/*
 * Reads command line words into RunnerOptions from left to right and stops at the first mistake.
 * The argc form drops the program's name and passes the rest to the vector form, which splits off
 * a value after '=', settles the flags that need no value, and then fetches and checks one for the
 * others. A mistake comes back as text in the result's error, and a repeated flag overrides its
 * earlier value.
 */
#include "engine/runner/CommandLine.h"

#include <charconv>

namespace qv {

namespace {

bool parseSize(const std::string& s, int& w, int& h) {
  auto x = s.find('x');
  if (x == std::string::npos) return false;
  const char* b = s.data();
  // For 640x1280 the x is at index 3: 640 is read before it and 1280 after it. Both numbers have
  // to use up their part, so 640x1280px fails, and so does x1280 with its empty width. w may
  // already be changed when the answer is false.
  auto [p1, e1] = std::from_chars(b, b + x, w);
  auto [p2, e2] = std::from_chars(b + x + 1, b + s.size(), h);
  return e1 == std::errc() && e2 == std::errc() && p1 == b + x && p2 == b + s.size() && w > 0 &&
         h > 0 && w <= 16384 && h <= 16384;
}

}  // namespace

const char* CommandLine::usage() {
  return "usage: quorvel [--headless] [--size WxH] [--seed N] [--data-dir DIR]\n"
         "               [--clock YYYY-MM-DDTHH:MM] [--lang CODE]\n"
         "               [--platform desktop|ios|android|simulator] [--script FILE]\n"
         "               [--autoplay [human]] [--frame-times FILE] [--record FILE]\n";
}

CommandLineResult CommandLine::parse(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return parse(args);
}

CommandLineResult CommandLine::parse(const std::vector<std::string>& args) {
  CommandLineResult r;
  RunnerOptions& o = r.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string flag = args[i], value;
    bool inlineValue = false;
    // Only the first '=' splits, so --script=a=b gives the value a=b. After --lang= the value is
    // empty but counts as given, so the next word is not taken.
    if (auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = flag.substr(eq + 1);
      flag = flag.substr(0, eq);
      inlineValue = true;
    }
    auto fail = [&](const std::string& why) {
      r.error = why;
      return r;
    };
    if (flag == "--help" || flag == "-h") { r.help = true; return r; }
    if (flag == "--headless") {
      if (inlineValue) return fail("--headless takes no value");
      o.headless = true;
      continue;
    }
    if (flag == "--autoplay") {
      // An optional word: the bot's hands. A following flag is not one.
      if (!inlineValue && i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
        value = args[++i];
        inlineValue = true;
      }
      if (inlineValue && value != "human")
        return fail("--autoplay takes \"human\" or nothing, got \"" + value + "\"");
      o.autoplay = true;
      o.autoplayHands = inlineValue ? value : std::string();
      continue;
    }
    // A new flag with a value belongs both here and in the chain below: missing here it is
    // unknown, missing there its value is read and dropped.
    static const char* kWithValue[] = {"--size", "--seed", "--data-dir", "--clock",
                                       "--lang", "--platform", "--script", "--frame-times",
                                       "--record"};
    bool known = false;
    for (const char* k : kWithValue) known |= flag == k;
    if (!known) return fail("unknown option \"" + args[i] + "\"");
    if (!inlineValue) {
      if (i + 1 >= args.size()) return fail(flag + " needs a value");
      value = args[++i];
    }
    if (flag == "--size") {
      if (!parseSize(value, o.pixelWidth, o.pixelHeight))
        return fail("--size wants WxH in pixels, got \"" + value + "\"");
      o.sizeGiven = true;
    } else if (flag == "--seed") {
      std::uint64_t seed = 0;
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
      // The whole word must be digits: 12ab stops at the a, -1 is refused for an unsigned type,
      // and a number beyond 64 bits gives an error code.
      if (ec != std::errc() || p != value.data() + value.size() || value.empty())
        return fail("--seed wants a whole number, got \"" + value + "\"");
      o.seed = seed;
    } else if (flag == "--data-dir") {
      if (value.empty()) return fail("--data-dir wants a folder");
      o.dataDir = value;
    } else if (flag == "--clock") {
      o.clockLocalSeconds = Device::parseClock(value);
      // The test is for an empty optional, so a clock of 0 seconds would pass.
      if (!o.clockLocalSeconds) return fail("--clock wants YYYY-MM-DDTHH:MM, got \"" + value + "\"");
    } else if (flag == "--lang") {
      if (value.empty()) return fail("--lang wants a language code");
      o.language = value;
    } else if (flag == "--platform") {
      o.platform = Device::platformFromName(value);
      if (!o.platform)
        return fail("--platform wants desktop, ios, android or simulator, got \"" + value + "\"");
    } else if (flag == "--script") {
      if (value.empty()) return fail("--script wants a file");
      o.scriptPath = value;
    } else if (flag == "--frame-times") {
      if (value.empty()) return fail("--frame-times wants a file");
      o.frameTimesPath = value;
    } else if (flag == "--record") {
      if (value.empty()) return fail("--record wants a file");
      o.recordPath = value;
    }
  }
  return r;
}

}  // namespace qv
