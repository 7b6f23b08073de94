// The game binary. Until the game's own scenes are wired in, it runs the engine demo.
#include "engine/runner/DemoGame.h"
#include "engine/runner/Runner.h"

#ifndef QV_BUILD_SHARE_DIR
#define QV_BUILD_SHARE_DIR ""
#endif

int main(int argc, char** argv) {
  qv::DemoGame game;
  return qv::Runner::main(argc, argv, game, QV_BUILD_SHARE_DIR);
}
