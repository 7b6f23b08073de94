#pragma once
// SIGINT and SIGTERM as a request to end the game. The handler only stores the signal's number
// in a flag (the one thing a signal handler may safely do); both loops look at the flag every
// turn, a frame looks at it between its phases, and long steps of the game (a pattern making
// its hazards) look at it where they can stop early. The game then saves and closes as after
// a quit.

namespace qv {

class Interrupt {
 public:
  // Installs the handlers for SIGINT and SIGTERM (once per process; later calls do nothing).
  static void install();
  // A signal has arrived since the start (or the last reset).
  static bool requested();
  // Its number (SIGINT, SIGTERM), 0 when none.
  static int signalNumber();
  // "SIGINT", "SIGTERM" or "signal N".
  static const char* signalName();
  // Forgets a signal that arrived (tests, which run many games in one process).
  static void reset();
};

}  // namespace qv
