// The game binary: the runner's loops around the game.
#include "engine/runner/Runner.h"
#include "game/app/QuorvelGame.h"

#ifndef QV_BUILD_SHARE_DIR
#define QV_BUILD_SHARE_DIR ""
#endif

int main(int argc, char** argv) {
  quorvel::QuorvelGame game{quorvel::AppConfig{}};
  return qv::Runner::main(argc, argv, game, QV_BUILD_SHARE_DIR);
}
