#pragma once
// The one log writer. Every module, engine and game, writes its lines here; the game's
// `print` forwards to it while its `logging` switch is set.

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class Log {
 public:
  static constexpr std::size_t kRecentLines = 200;

  // Writes one line (no trailing newline needed) when enabled: kept in the recent ring,
  // echoed to stderr when echo is on, handed to every sink.
  void write(std::string_view line);

  void setEnabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }
  void setEcho(bool on) { echo_ = on; }

  // The last kRecentLines lines, oldest first.
  const std::deque<std::string>& recent() const { return recent_; }
  bool contains(std::string_view fragment) const;  // any recent line holds the fragment
  void clear() { recent_.clear(); }

  using Sink = std::function<void(const std::string&)>;
  void addSink(Sink sink) { sinks_.push_back(std::move(sink)); }

 private:
  bool enabled_ = true;
  bool echo_ = false;
  std::deque<std::string> recent_;
  std::vector<Sink> sinks_;
};

}  // namespace qv
