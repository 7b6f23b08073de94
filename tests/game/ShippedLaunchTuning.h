#pragma once
// The launch tuning as the game ships it (the tuning table's defaults), written out here once
// for every test of the launch rule and of the bot that plans with it.

#include "game/gameplay/Gameplay.h"

namespace quorvel::test {

inline LaunchTuning shippedLaunchTuning() {
  LaunchTuning t;
  t.bounceFrames = 14;
  t.swipeFrames = 22;
  t.maxDis = 200;
  t.m = 3.8;
  t.speedMultiplier = 10;
  t.minPower = 130;
  t.maxPower = 230;
  t.swipeMultiplier = 1.6;
  t.randomXSpeed = 50;
  t.minYPower = 85;
  t.maxYPower = 500;
  t.firstTouchYPower = 500;
  t.yHitArea = -20;
  t.gravityStart = 1.2;
  t.gravIncreasePerHit = 0.005;
  t.iPadMultiplier = 0.9;
  t.allScreen = true;
  return t;
}

}  // namespace quorvel::test
