/*
 * Turns SDL window and application events into a set of reason bits, and pauses the game's sounds
 * while any bit is set. handle maps an event to set, and set calls suspend or resume only when the
 * bits go from none to some or back, so overlapping reasons make one pause and one resume. The
 * game clock stamps when a stay began and ended; a steady real clock measures how long it lasted.
 */
#include "engine/runner/Suspension.h"

#include <chrono>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/services/AppEvents.h"

namespace qv {

namespace {

std::string msText(double ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", ms);
  return buf;
}

}  // namespace

Suspension::Suspension(Audio& audio, AppEvents& events, Log& log, const Clock& clock)
    : audio_(audio), events_(events), log_(log), clock_(clock) {}

double Suspension::realNowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Finished stays are summed in awayMs_ and a running one is added on the fly: 2000 ms stored and
// 500 ms into the current stay reads 2500.
double Suspension::awayMs() const {
  return awayMs_ + (suspended() ? realNowMs() - awaySinceMs_ : 0.0);
}

void Suspension::set(Reason reason, bool holds) {
  // Only the edge counts: FocusLost (1) and then Minimised (2) give 3 and one suspend; clearing
  // FocusLost leaves 2, still suspended, and clearing Minimised gives 0 and resumes.
  const bool was = suspended();
  const auto bit = static_cast<unsigned>(reason);
  reasons_ = holds ? (reasons_ | bit) : (reasons_ & ~bit);
  if (!was && suspended()) suspend();
  else if (was && !suspended()) resume();
}

bool Suspension::handle(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_APP_WILLENTERBACKGROUND:
      set(Reason::Background, true);
      return true;
    case SDL_APP_DIDENTERFOREGROUND:
      set(Reason::Background, false);
      return true;
    case SDL_WINDOWEVENT:
      break;
    default:
      return false;
  }
  switch (ev.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      hadFocus_ = focus_ = true;
      set(Reason::FocusLost, false);
      return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focus_ = false;
      if (hadFocus_) set(Reason::FocusLost, true);
      return true;
    case SDL_WINDOWEVENT_MINIMIZED:
      set(Reason::Minimised, true);
      return true;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      set(Reason::Minimised, false);
      set(Reason::Hidden, false);
      return true;
    case SDL_WINDOWEVENT_HIDDEN:
      set(Reason::Hidden, true);
      return true;
    case SDL_WINDOWEVENT_SHOWN:
      set(Reason::Hidden, false);
      return true;
    default:
      return false;
  }
}

void Suspension::suspend() {
  ++suspensions_;
  suspendedAtMs_ = clock_.nowMs();
  awaySinceMs_ = realNowMs();
  paused_.clear();
  for (int c = 1; c <= Audio::kChannels; ++c) {
    if (!audio_.isChannelPlaying(c)) continue;
    // The sound is kept with its channel so that resume can tell when the channel has since been
    // given another one.
    paused_.push_back({c, audio_.soundOn(c)});
    audio_.pause(c);
  }
  log_.write("Suspended at " + msText(suspendedAtMs_) + " ms");
  events_.fire(AppEventType::Suspend);
}

void Suspension::resume() {
  resumedAtMs_ = clock_.nowMs();
  // The bits are already clear, so awayMs no longer counts this stay until it is added here.
  awayMs_ += realNowMs() - awaySinceMs_;
  // Only what this suspension paused plays on: a channel the game paused itself stays paused.
  for (const Paused& p : paused_)
    if (audio_.isChannelPaused(p.channel) && audio_.soundOn(p.channel) == p.sound)
      audio_.resume(p.channel);
  paused_.clear();
  log_.write("Resumed at " + msText(resumedAtMs_) + " ms");
  events_.fire(AppEventType::Resume);
}

nlohmann::json Suspension::state() const {
  return {
      {"focus", focus_},
      {"minimised", holds(Reason::Minimised)},
      {"suspended", suspended()},
      {"suspensions", suspensions_},
      {"suspendedAt", suspendedAtMs_},
      {"resumedAt", resumedAtMs_},
      {"awayMs", awayMs()},
  };
}

}  // namespace qv
