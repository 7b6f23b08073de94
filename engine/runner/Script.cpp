/*
 * Turns script text into a checked list of commands, or into one error text and no commands. A
 * file is read in chunks under size limits and then parsed line by line: the line is split into
 * words, its time is checked, its name is looked up in a table that also gives the argument
 * counts, and the arguments are converted by kind. The first error ends the parse. Times that go
 * backwards are refused, so the list comes out in time order and a player need not sort it.
 */
#include "engine/runner/Script.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace qv {

namespace {

// Splits at white space and knows no quoting, so a file name or setting value with a space in it
// becomes two arguments and fails the count check in parse.
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// The whole word must be a number: "12px" stops early at the "p" and is refused. from_chars also
// accepts "inf" and "nan", so isfinite keeps those out of times and coordinates.
bool number(const std::string& s, double& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out);
}

// "3.0" is refused because the scan stops at the dot, and a value too large for int comes back as
// an error code, not a wrapped number.
bool wholeNumber(const std::string& s, int& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

struct CommandShape {
  const char* name;
  ScriptCommand::Kind kind;
  std::size_t minArgs, maxArgs;
  const char* usage;
};

// fill reads its arguments by index without checking how many there are, so the minimum here must
// cover each word it reads for that kind. Only tap takes an optional one, its hold time.
constexpr CommandShape kCommandShapes[] = {
    {"tap", ScriptCommand::Kind::Tap, 2, 3, "tap X Y [MS]"},
    {"down", ScriptCommand::Kind::Down, 3, 3, "down ID X Y"},
    {"move", ScriptCommand::Kind::Move, 3, 3, "move ID X Y"},
    {"up", ScriptCommand::Kind::Up, 3, 3, "up ID X Y"},
    {"key", ScriptCommand::Kind::Key, 1, 1, "key NAME"},
    {"tapframe", ScriptCommand::Kind::TapFrame, 1, 1, "tapframe FRAME"},
    {"setting", ScriptCommand::Kind::Setting, 2, 2, "setting KEY VALUE"},
    {"shot", ScriptCommand::Kind::Shot, 1, 1, "shot FILE"},
    {"state", ScriptCommand::Kind::State, 1, 1, "state FILE"},
    {"resize", ScriptCommand::Kind::Resize, 2, 2, "resize W H"},
    {"quit", ScriptCommand::Kind::Quit, 0, 0, "quit"},
    {"keydown", ScriptCommand::Kind::KeyDown, 1, 1, "keydown NAME"},
    {"keyup", ScriptCommand::Kind::KeyUp, 1, 1, "keyup NAME"},
    {"cancel", ScriptCommand::Kind::Cancel, 3, 3, "cancel ID X Y"},
};

constexpr const char* kKeys[] = {"back", "volumeUp", "volumeDown", "up", "down", "left", "right"};

// Fills cmd from the words after the command name; answers an error text or "".
std::string fill(ScriptCommand& cmd, const std::vector<std::string>& a) {
  using K = ScriptCommand::Kind;
  auto coord = [&](std::size_t i, double& out) -> std::string {
    return number(a[i], out) ? "" : "bad number \"" + a[i] + "\"";
  };
  switch (cmd.kind) {
    case K::Tap: {
      if (auto e = coord(0, cmd.x); !e.empty()) return e;
      if (auto e = coord(1, cmd.y); !e.empty()) return e;
      // With two arguments holdMs keeps its default of 60.
      if (a.size() == 3 && (!number(a[2], cmd.holdMs) || cmd.holdMs < 0))
        return "bad hold time \"" + a[2] + "\"";
      // The up is a timed event of its own, so it has to fit the clock too. A tap at
      // 9007199254740950 with the default hold would end at 9007199254741010, past the limit of
      // 9007199254740992, though its own time is allowed. This needs timeMs set before fill is
      // called.
      if (cmd.timeMs + cmd.holdMs > Script::kLastTimeMs)
        return "the tap's up comes past the end of the game clock";
      return "";
    }
    case K::Resize: {
      for (std::size_t i = 0; i < 2; ++i) {
        int& side = i == 0 ? cmd.width : cmd.height;
        if (!wholeNumber(a[i], side) || side < 1 || side > Script::kMaxWindowSide)
          return "bad window size \"" + a[i] + "\" (1 to " + std::to_string(Script::kMaxWindowSide) + ")";
      }
      return "";
    }
    case K::Down:
    case K::Move:
    case K::Up:
    case K::Cancel: {
      if (!wholeNumber(a[0], cmd.touchId) || cmd.touchId < 0) return "bad touch id \"" + a[0] + "\"";
      if (auto e = coord(1, cmd.x); !e.empty()) return e;
      return coord(2, cmd.y);
    }
    case K::Key:
      for (const char* k : kKeys)
        if (a[0] == k) { cmd.text = a[0]; return ""; }
      return "unknown key \"" + a[0] + "\"";
    case K::KeyDown:
    case K::KeyUp: {
      // Any key the platform names: lower-case letters, digits and a few joiners, short.
      const std::string& k = a[0];
      bool fine = !k.empty() && k.size() <= 32;
      // The cast matters: isalnum is undefined for negative values, which a byte above 127 gives
      // where char is signed.
      for (char ch : k) fine = fine && (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-');
      if (!fine) return "bad key name \"" + k + "\"";
      cmd.text = k;
      return "";
    }
    case K::Setting: cmd.text = a[0]; cmd.value = a[1]; return "";
    case K::TapFrame:
    case K::Shot:
    case K::State: cmd.text = a[0]; return "";
    case K::Quit: return "";
  }
  return "";
}

}  // namespace

const char* Script::kindName(ScriptCommand::Kind kind) {
  for (const auto& s : kCommandShapes)
    if (s.kind == kind) return s.name;
  return "?";
}

ScriptParseResult Script::parse(std::string_view text) {
  ScriptParseResult result;
  std::istringstream in{std::string(text)};
  std::string line;
  double lastTime = 0;
  // Blank and comment lines count as well, so the number in an error matches what an editor shows.
  for (int n = 1; std::getline(in, line); ++n) {
    auto fail = [&](const std::string& why) {
      // Commands already parsed are dropped, so a caller that gets an error never holds half a
      // script.
      result.commands.clear();
      result.error = "line " + std::to_string(n) + ": " + why;
      return result;
    };
    if (line.size() > kMaxLineBytes)
      return fail("longer than " + std::to_string(kMaxLineBytes) + " bytes; not a script");
    auto w = words(line);
    // The first word is tested, so an indented '#' also starts a comment; further along a line it
    // is an ordinary character.
    if (w.empty() || w[0][0] == '#') continue;
    if (w[0] != "at") return fail("expected \"at T COMMAND\", got \"" + w[0] + "\"");
    if (w.size() < 3) return fail("expected \"at T COMMAND\"");
    ScriptCommand cmd;
    cmd.line = n;
    if (!number(w[1], cmd.timeMs) || cmd.timeMs < 0) return fail("bad time \"" + w[1] + "\"");
    if (cmd.timeMs > kLastTimeMs)
      return fail("time " + w[1] + " is past the end of the game clock (" +
                  std::to_string(static_cast<long long>(kLastTimeMs)) + " ms)");
    // Equal times pass, and such commands keep their order in the script.
    if (cmd.timeMs < lastTime)
      return fail("time " + w[1] + " goes back from " + std::to_string(static_cast<long long>(lastTime)));
    lastTime = cmd.timeMs;
    const CommandShape* shape = nullptr;
    for (const auto& s : kCommandShapes)
      if (w[2] == s.name) shape = &s;
    if (!shape) return fail("unknown command \"" + w[2] + "\"");
    cmd.kind = shape->kind;
    std::vector<std::string> args(w.begin() + 3, w.end());
    if (args.size() < shape->minArgs || args.size() > shape->maxArgs)
      return fail(std::string("wrong number of arguments, expected \"") + shape->usage + "\"");
    if (auto e = fill(cmd, args); !e.empty()) return fail(e);
    result.commands.push_back(std::move(cmd));
  }
  return result;
}

ScriptParseResult Script::load(const std::string& path) {
  ScriptParseResult failed;
  auto fail = [&](std::string why) {
    failed.error = std::move(why);
    return failed;
  };
  std::error_code ec;
  // Opening a folder for reading can succeed and fail only at the read, so it is caught here with
  // a clearer message. A missing path answers false and gets its error from open.
  if (std::filesystem::is_directory(path, ec)) return fail("\"" + path + "\" is a folder, not a script");
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("cannot read script \"" + path + "\": " + std::strerror(errno));
  std::string text;
  char chunk[65536];
  std::size_t lineStart = 0;
  int line = 1;
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // The text is taken before close, which may change errno.
      const std::string why = std::strerror(errno);
      ::close(fd);
      return fail("cannot read script \"" + path + "\": " + why);
    }
    if (got == 0) break;
    const std::size_t from = text.size();
    text.append(chunk, static_cast<std::size_t>(got));
    // Only the new bytes are scanned. lineStart and line carry over between chunks, so a line that
    // spans several is still measured from its true start.
    for (std::size_t i = from; i < text.size(); ++i) {
      if (text[i] != '\n') continue;
      lineStart = i + 1;
      ++line;
    }
    // This measures just the unfinished last line, enough to stop endless input without a newline
    // after its first full chunk. A 5000-byte line that ends inside the chunk passes here and is
    // refused by parse.
    if (text.size() - lineStart > kMaxLineBytes) {
      ::close(fd);
      return fail("line " + std::to_string(line) + ": longer than " + std::to_string(kMaxLineBytes) +
                  " bytes; not a script");
    }
    if (text.size() > kMaxBytes) {
      ::close(fd);
      return fail("\"" + path + "\" is longer than " + std::to_string(kMaxBytes) + " bytes; not a script");
    }
  }
  ::close(fd);
  return parse(text);
}

}  // namespace qv
