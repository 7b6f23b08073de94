// The engine demo: sheet sprites, an animation, text, shapes, a transition and a touchable
// button, on the same runner as the game. Kept as a small check of the engine on its own.
#include "engine/runner/DemoGame.h"
#include "engine/runner/Runner.h"

#ifndef QV_BUILD_SHARE_DIR
#define QV_BUILD_SHARE_DIR ""
#endif

int main(int argc, char** argv) {
  qv::DemoGame game;
  return qv::Runner::main(argc, argv, game, QV_BUILD_SHARE_DIR);
}
