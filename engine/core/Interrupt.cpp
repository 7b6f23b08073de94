#include "engine/core/Interrupt.h"

#include <csignal>

namespace qv {

namespace {

// Written only by the handler and reset(); sig_atomic_t makes each read and write whole.
volatile std::sig_atomic_t g_signal = 0;
bool g_installed = false;

extern "C" void onInterrupt(int sig) { g_signal = sig; }

}  // namespace

void Interrupt::install() {
  if (g_installed) return;
  g_installed = true;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // a read or write the signal lands in goes on
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool Interrupt::requested() { return g_signal != 0; }

int Interrupt::signalNumber() { return static_cast<int>(g_signal); }

const char* Interrupt::signalName() {
  switch (g_signal) {
    case 0: return "no signal";
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "a signal";
  }
}

void Interrupt::reset() { g_signal = 0; }

}  // namespace qv
