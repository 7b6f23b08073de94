#pragma once
// The game sent to the background, as a phone app is by its home button: the window lost its
// focus, was minimised or hidden, or the system sent the app away. While any of these reasons
// holds the loops take no frames, so the game clock, timers, transitions, physics and every
// animation stand still where they were; the sounds that were playing are paused. When the
// last reason goes the paused sounds play on and the game continues from the same instant.
//
// A window that never had the focus is not suspended (a window manager may not give it one):
// only a focus that is lost counts.

#include <SDL_events.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace qv {

class AppEvents;
class Audio;
class Clock;
class Log;
class Sound;

class Suspension {
 public:
  enum class Reason : unsigned { FocusLost = 1, Minimised = 2, Hidden = 4, Background = 8 };

  // None is owned; all must outlive this.
  Suspension(Audio& audio, AppEvents& events, Log& log, const Clock& clock);
  Suspension(const Suspension&) = delete;
  Suspension& operator=(const Suspension&) = delete;

  // Sets or clears one reason. The first reason suspends (sounds paused, Suspend fired), the
  // last one cleared resumes (sounds played on, Resume fired).
  void set(Reason reason, bool holds);
  bool holds(Reason reason) const { return (reasons_ & static_cast<unsigned>(reason)) != 0; }
  bool suspended() const { return reasons_ != 0; }

  // Takes SDL's window and application events that send the game away or bring it back.
  // Answers whether the event was one of them.
  bool handle(const SDL_Event& event);

  int suspensions() const { return suspensions_; }
  // Game time (ms) at which the last suspension began and ended; -1 before the first.
  double suspendedAtMs() const { return suspendedAtMs_; }
  double resumedAtMs() const { return resumedAtMs_; }
  // Real time (ms) spent away in all, the current stay included.
  double awayMs() const;

  bool focused() const { return focus_; }

  // For QA state files: focus, minimised, suspended, the counts and times above.
  nlohmann::json state() const;

 private:
  void suspend();
  void resume();
  static double realNowMs();

  Audio& audio_;
  AppEvents& events_;
  Log& log_;
  const Clock& clock_;
  unsigned reasons_ = 0;
  bool hadFocus_ = false;
  bool focus_ = false;  // the window has the keyboard focus now
  int suspensions_ = 0;
  double suspendedAtMs_ = -1, resumedAtMs_ = -1;
  double awayMs_ = 0, awaySinceMs_ = 0;  // real ms
  struct Paused {
    int channel;
    std::shared_ptr<Sound> sound;
  };
  std::vector<Paused> paused_;  // the channels this suspension paused, and what they held
};

}  // namespace qv
