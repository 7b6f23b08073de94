/*
 * Writes a session out as script text and reads the header of such a script back. begin() has to
 * come first, since it puts the header and starting settings ahead of the timed lines from event()
 * and resize(); end() adds the closing quit. They share one stdio handle, null when the open
 * failed, which turns the writes into no-ops. headerFlags() needs no Recorder and works from a
 * path alone.
 */
#include "engine/runner/Recorder.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace qv {

namespace {

constexpr std::size_t kMaxHeaderBytes = 4096;  // the header is read from the script's first lines

// A number as the script reader reads it back, bit for bit.
std::string exact(double v) {
  // Seventeen significant digits bring any finite double back unchanged, and the longest such
  // text, 24 characters, fits the buffer.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// Whitespace inside a name would split it into several words or lines of the script, so only short
// names from a narrow character set pass.
bool plainWord(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.' && c != '@')
      return false;
  return true;
}

}  // namespace

Recorder::Recorder(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {}

void Recorder::line(double timeMs, const std::string& command) {
  if (!file_) return;
  // The frame's millisecond, rounded down: past the previous frame, not past this one.
  const long long t = static_cast<long long>(std::floor(timeMs));
  // A time of 33.4 is written as 33; a negative one becomes 0.
  std::fprintf(file_.get(), "at %lld %s\n", t < 0 ? 0 : t, command.c_str());
}

void Recorder::begin(const Session& s, const nlohmann::json& settings) {
  if (!file_) return;
  std::FILE* f = file_.get();
  std::fputs("# quorvel recording: play it back with quorvel --headless --script FILE --data-dir EMPTY\n", f);
  std::fprintf(f, "#! --seed %llu --size %dx%d --platform %s --clock %s", static_cast<unsigned long long>(s.seed),
               s.pixelWidth, s.pixelHeight, s.platform.c_str(), s.clock.c_str());
  if (plainWord(s.language)) std::fprintf(f, " --lang %s", s.language.c_str());
  std::fputs("\n", f);
  if (settings.is_object()) {
    for (const auto& [key, value] : settings.items()) {
      if (!plainWord(key)) continue;
      // False, strings and nested values write no line. Integers are tested before is_number(),
      // which accepts them too, so large ones are not rounded through a double.
      if (value.is_boolean() && value.get<bool>()) line(0, "setting " + key + " true");
      else if (value.is_number_integer()) line(0, "setting " + key + " " + std::to_string(value.get<long long>()));
      else if (value.is_number()) line(0, "setting " + key + " " + exact(value.get<double>()));
    }
  }
  std::fflush(f);
}

void Recorder::event(const Input::QueuedEvent& e) {
  if (!file_) return;
  if (e.isKey) {
    if (!plainWord(e.keyName)) {
      std::fprintf(file_.get(), "# a key named \"%s\" cannot be written\n", e.keyName.c_str());
      return;
    }
    line(e.timeMs, std::string(e.keyPhase == KeyPhase::Down ? "keydown " : "keyup ") + e.keyName);
    return;
  }
  const char* kind = "down";
  switch (e.phase) {
    case TouchPhase::Began: kind = "down"; break;
    case TouchPhase::Moved: kind = "move"; break;
    case TouchPhase::Ended: kind = "up"; break;
    case TouchPhase::Cancelled: kind = "cancel"; break;
  }
  line(e.timeMs, std::string(kind) + " " + std::to_string(e.id) + " " + exact(e.x) + " " + exact(e.y));
}

void Recorder::resize(double nowMs, int w, int h) {
  line(nowMs, "resize " + std::to_string(w) + " " + std::to_string(h));
}

void Recorder::end(double nowMs) {
  line(nowMs, "quit");
  if (file_) std::fflush(file_.get());
}

bool Recorder::headerFlagAllowed(const std::string& flag) {
  for (const char* f : {"--seed", "--size", "--platform", "--clock", "--lang"})
    if (flag == f) return true;
  return false;
}

std::vector<std::string> Recorder::headerFlags(const std::string& scriptPath) {
  std::vector<std::string> flags;
  std::ifstream in(scriptPath, std::ios::binary);
  std::string text(kMaxHeaderBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Cut to the bytes really read: a short script leaves no trailing zeros, and one that cannot be
  // opened gives no flags.
  text.resize(static_cast<std::size_t>(in.gcount()));
  std::istringstream lines(text);
  std::string l;
  // Only the comment lines at the top; the last, possibly cut, line is not read.
  while (std::getline(lines, l) && !lines.eof()) {
    // The first line not starting with "#", even a blank one, ends the header.
    if (l.rfind("#", 0) != 0) break;
    if (l.rfind("#!", 0) != 0) continue;
    // "#! --seed 7 --lang en" adds four entries: "--seed", "7", "--lang", "en".
    std::istringstream words(l.substr(2));
    std::string w;
    while (words >> w) flags.push_back(w);
  }
  return flags;
}

}  // namespace qv
