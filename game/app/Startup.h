#pragma once
// What runs before the first scene: the environment every module reads, then each module's
// set-up in a fixed order, then the splash.

namespace quorvel {

struct App;

// Builds app.env from the engine's display and device facts, the development switches and
// the banner, installs the error listener and the key handling.
void buildEnvironment(App& app);
// The whole start-up sequence, ending in the scene "splash".
void startUp(App& app);
// Android's sticky immersive full screen; nothing elsewhere.
void setImmersive(App& app);

}  // namespace quorvel
