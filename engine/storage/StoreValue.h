#pragma once
// A value held by a key-value store: a number or `true`. "Nothing" is an absent key, written
// as std::nullopt by the store's callers.

#include <optional>
#include <string>

namespace qv {

class StoreValue {
 public:
  StoreValue(double number) : isNumber_(true), number_(number) {}  // NOLINT: implicit by design
  StoreValue(int number) : StoreValue(static_cast<double>(number)) {}  // NOLINT
  static StoreValue yes() { return StoreValue(); }

  bool isNumber() const { return isNumber_; }
  bool isTrue() const { return !isNumber_; }
  // The number held; 0 for `true`.
  double number() const { return isNumber_ ? number_ : 0.0; }
  // The number held, or `fallback` for `true` (readers that treat a non-number as 0).
  double numberOr(double fallback) const { return isNumber_ ? number_ : fallback; }

  // The canonical text of the value: "true", or the number with enough digits to read it back
  // exactly. Check values are computed over this text.
  std::string text() const;

  friend bool operator==(const StoreValue& a, const StoreValue& b) {
    return a.isNumber_ == b.isNumber_ && a.number_ == b.number_;
  }

 private:
  StoreValue() = default;  // true
  bool isNumber_ = false;
  double number_ = 0.0;
};

using MaybeStoreValue = std::optional<StoreValue>;

}  // namespace qv
