/*
 * Each call closes a fraction of the gap: from 0 toward 10 at 0.25, eased becomes 2.5, then 4.375.
 */
#include "game/presentation/Ease.h"

#include "game/presentation/Helpers.h"

namespace quorvel {

double Ease::getEased(double rate) {
  double d = isAngle ? smallestAngleDiff(actual, eased) : actual - eased;
  eased += d * rate;
  return eased;
}

}  // namespace quorvel
