// The pattern report: every sequence record played alone (the scheduler's test-record switch)
// by the bot on a number of seeds, each from a fresh game; a seed survives the record when the
// character is still alive as the record's first play hands over to the next, and survives it
// three times when it lives through three plays in a row (each one faster than the last, and
// mirrored at random). Both bots play every record: the one with perfect hands and the one with
// a person's (late reactions, aim a little off, a person's tapping pace: AutoplayHands). Prints
// both survivals of every record and of every difficulty for each bot, and names the records
// no seed survives once.
//
//   pattern_report [--seeds N] [--jobs J] [--records FIRST-LAST] [--hands perfect|human|both]
//                  [--watch DIR]
//
// --watch DIR saves a picture of the play every 250 ms of game time into DIR (name
// r<record>-s<seed>-<ms>.png), to look at how a record is flown or lost.
//
// Each record runs in a child process of its own (J at a time), so a fault in one game cannot
// spoil the others' figures. Headless, on the virtual clock; the assets come from QV_SHARE_DIR
// or the build tree.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/GameSession.h"
#include "engine/display/Display.h"
#include "game/app/Autoplay.h"
#include "game/hazards/Sequences.h"

namespace {

using quorvel::Autoplay;
using quorvel::AutoplayHands;
using quorvel::bench::GameSession;

constexpr double kStartWithinMs = 60000;   // from launch (and the bot's first look at the
                                            // character select) to the first pattern
constexpr double kRecordWithinMs = 120000; // a record's first play is over long before this
constexpr double kWatchEveryMs = 250;
std::string gWatch;  // --watch: the folder for pictures of the play

struct Outcome {
  int seed = 0;
  bool started = false;
  bool survived = false;       // the first play
  bool survivedThree = false;  // three plays in a row
  std::string cause;  // how the life ended, when it did
};

Outcome playOnce(int record, int seed, AutoplayHands::Kind hands) {
  Outcome out;
  out.seed = seed;
  quorvel::bench::SessionOptions o;
  o.seed = static_cast<std::uint64_t>(seed);
  o.autoplay = false;  // the bot below, with the hands asked for
  GameSession s(o);
  if (!s.ok()) return out;
  Autoplay bot(s.app(), hands);  // goes before the session
  bot.start();
  Autoplay* player = &bot;
  auto& sequences = s.app().sequences;
  sequences.init();
  sequences.setTestRecord(record);
  out.started = s.until([&] { return sequences.currentSequence >= 1; }, kStartWithinMs);
  if (!out.started) return out;
  // Frame by frame, with a picture now and then when watching.
  double nextPicture = s.now();
  auto playUntil = [&](auto done, double maxMs) {
    s.until([&] {
      if (!gWatch.empty() && s.now() >= nextPicture) {
        nextPicture = s.now() + kWatchEveryMs;
        s.engine().render();
        s.engine().display().saveWindow(gWatch + "/r" + std::to_string(record) + "-" +
                                        AutoplayHands::nameOf(hands) + "-s" + std::to_string(seed) + "-" +
                                        std::to_string(static_cast<long>(s.now())) + ".png");
      }
      return done();
    }, maxMs);
  };
  playUntil([&] { return sequences.currentSequence >= 2 || player->deaths() > 0; }, kRecordWithinMs);
  out.survived = player->deaths() == 0;
  if (out.survived)
    playUntil([&] { return sequences.currentSequence >= 4 || player->deaths() > 0; }, 2 * kRecordWithinMs);
  out.survivedThree = out.survived && player->deaths() == 0;
  if (player->deaths() > 0)
    for (auto c : {Autoplay::Cause::Burnt, Autoplay::Cause::Knocked, Autoplay::Cause::Shredded})
      if (player->deathsBy(c) > 0) out.cause = Autoplay::causeName(c);
  return out;
}

// The child's work: one line per seed, "seed started survived survivedThree cause".
void runRecord(int record, int seeds, AutoplayHands::Kind hands, int fd) {
  std::string text;
  for (int seed = 1; seed <= seeds; ++seed) {
    const Outcome r = playOnce(record, seed, hands);
    text += std::to_string(r.seed) + " " + (r.started ? "1" : "0") + " " + (r.survived ? "1" : "0") +
            " " + (r.survivedThree ? "1" : "0") + " " + (r.cause.empty() ? "-" : r.cause) + "\n";
  }
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
}

struct Child {
  int record = 0;
  int hands = 0;  // index into the bots played
  pid_t pid = 0;
  int fd = -1;
};

std::string readAll(int fd) {
  std::string out;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

bool parseRange(const std::string& s, int& first, int& last) {
  const auto dash = s.find('-');
  char* end = nullptr;
  first = static_cast<int>(std::strtol(s.c_str(), &end, 10));
  if (dash == std::string::npos) {
    last = first;
    return end && *end == '\0' && first > 0;
  }
  last = static_cast<int>(std::strtol(s.c_str() + dash + 1, &end, 10));
  return end && *end == '\0' && first > 0 && last >= first;
}

// One record's figures for one bot, read off its child's lines.
struct Figures {
  int plays = 0, survived = 0, survivedThree = 0;
  std::map<std::string, int> causes;  // of the lives not three plays long
  bool crashed = false;
};

Figures readFigures(const std::string& text) {
  Figures f;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string seed, started, alive, aliveThree, cause;
    words >> seed >> started >> alive >> aliveThree >> cause;
    if (seed == "crash") { f.crashed = true; continue; }
    if (started != "1") continue;
    ++f.plays;
    if (alive == "1") ++f.survived;
    if (aliveThree == "1") ++f.survivedThree;
    else ++f.causes[cause];
  }
  return f;
}

std::string causeText(const std::map<std::string, int>& causes) {
  std::string out;
  for (const auto& [c, n] : causes) out += c + " " + std::to_string(n) + " ";
  return out.empty() ? "-" : out;
}

std::string share(int n, int of) { return std::to_string(n) + "/" + std::to_string(of); }

std::string percent(int n, int of) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.0f%%", of ? 100.0 * n / of : 0.0);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
  int seeds = 10, jobs = 4, first = 1, last = 0;
  std::vector<AutoplayHands::Kind> bots = {AutoplayHands::Kind::Perfect, AutoplayHands::Kind::Human};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--seeds" && hasValue) seeds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--jobs" && hasValue) jobs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--records" && hasValue && parseRange(argv[i + 1], first, last)) ++i;
    else if (a == "--watch" && hasValue) gWatch = argv[++i];
    else if (a == "--hands" && hasValue && std::string(argv[i + 1]) == "both") ++i;
    else if (a == "--hands" && hasValue && AutoplayHands::kindFromName(argv[i + 1]) && *argv[i + 1])
      bots = {*AutoplayHands::kindFromName(argv[++i])};
    else {
      std::fprintf(stderr,
                   "usage: pattern_report [--seeds N] [--jobs J] [--records FIRST-LAST] "
                   "[--hands perfect|human|both] [--watch DIR]\n");
      return 2;
    }
  }

  // The records as shipped, read here only for their names and difficulties.
  const std::string listPath = quorvel::bench::shareDir() + "/data/sequences.json";
  std::ifstream in(listPath);
  const nlohmann::json list = nlohmann::json::parse(in, nullptr, false);
  if (!list.is_array() || list.empty()) {
    std::fprintf(stderr, "pattern_report: no sequence list at %s\n", listPath.c_str());
    return 1;
  }
  const int count = static_cast<int>(list.size());
  if (last == 0 || last > count) last = count;

  // One child per record and bot, J at a time.
  std::map<std::pair<int, int>, std::string> results;  // (record, bot) -> the child's lines
  std::vector<Child> running;
  auto reap = [&](Child& c) {
    std::string& text = results[{c.record, c.hands}];
    text = readAll(c.fd);
    ::close(c.fd);
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text += "crash " + std::to_string(status) + "\n";
  };
  for (int record = first; record <= last; ++record) {
    for (int b = 0; b < static_cast<int>(bots.size()); ++b) {
      if (static_cast<int>(running.size()) >= jobs) {
        reap(running.front());
        running.erase(running.begin());
      }
      int fds[2];
      if (::pipe(fds) != 0) return 1;
      std::fflush(nullptr);
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(fds[0]);
        runRecord(record, seeds, bots[static_cast<std::size_t>(b)], fds[1]);
        ::close(fds[1]);
        std::fflush(nullptr);
        ::_exit(0);
      }
      ::close(fds[1]);
      running.push_back({record, b, pid, fds[0]});
    }
  }
  for (Child& c : running) reap(c);

  struct Tally {
    int records = 0, plays = 0, survived = 0, survivedThree = 0;
    std::map<std::string, int> causes;
  };
  std::map<int, std::vector<Tally>> byDifficulty;  // per bot
  std::vector<std::vector<std::string>> never(bots.size());

  // Per record: for each bot, first play and three in a row, and how the lost lives ended.
  std::printf("%-6s %-4s %-26s", "record", "diff", "name");
  for (AutoplayHands::Kind k : bots)
    std::printf(" | %-7s %-7s %-7s %-22s", AutoplayHands::nameOf(k), "once", "thrice", "deaths by cause");
  std::printf("\n");
  for (int record = first; record <= last; ++record) {
    const nlohmann::json& r = list[static_cast<std::size_t>(record - 1)];
    const int difficulty = r.value("difficulty", 0);
    const std::string name = r.value("name", std::string("?"));
    std::printf("%-6d %-4d %-26.26s", record, difficulty, name.c_str());
    auto& tallies = byDifficulty[difficulty];
    tallies.resize(bots.size());
    for (std::size_t b = 0; b < bots.size(); ++b) {
      const Figures f = readFigures(results[{record, static_cast<int>(b)}]);
      std::string causes = causeText(f.causes);
      if (f.crashed) causes += " (the game crashed)";
      std::printf(" | %-7s %-7s %-7s %-22s", "", share(f.survived, f.plays).c_str(),
                  share(f.survivedThree, f.plays).c_str(), causes.c_str());
      Tally& t = tallies[b];
      ++t.records;
      t.plays += f.plays;
      t.survived += f.survived;
      t.survivedThree += f.survivedThree;
      for (const auto& [c, n] : f.causes) t.causes[c] += n;
      if (f.survived == 0) never[b].push_back(std::to_string(record) + " \"" + name + "\"");
    }
    std::printf("\n");
  }

  std::printf("\n%-10s %-8s", "difficulty", "records");
  for (AutoplayHands::Kind k : bots)
    std::printf(" | %-7s %-6s %-6s %-30s", AutoplayHands::nameOf(k), "once", "thrice", "deaths by cause");
  std::printf("\n");
  for (const auto& [d, tallies] : byDifficulty) {
    std::printf("%-10d %-8d", d, tallies.empty() ? 0 : tallies[0].records);
    for (const Tally& t : tallies)
      std::printf(" | %-7s %-6s %-6s %-30s", "", percent(t.survived, t.plays).c_str(),
                  percent(t.survivedThree, t.plays).c_str(), causeText(t.causes).c_str());
    std::printf("\n");
  }
  for (std::size_t b = 0; b < bots.size(); ++b) {
    if (never[b].empty()) continue;
    std::printf("\nNo seed survives with %s hands:", AutoplayHands::nameOf(bots[b]));
    for (const auto& n : never[b]) std::printf(" %s;", n.c_str());
    std::printf("\n");
  }
  return 0;
}
