#pragma once
// One medium impact on devices with a haptic engine. Elsewhere every call does nothing.

namespace qv {

class Haptics {
 public:
  virtual ~Haptics() = default;
  virtual bool available() const = 0;
  // Selects and readies the medium impact, so the next impact() plays without delay.
  virtual void prepare() = 0;
  // Plays one medium impact.
  virtual void impact() = 0;
};

}  // namespace qv
