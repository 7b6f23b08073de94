#pragma once
// Containment of errors that escape a callback: a timer, a transition, a frame listener, a
// touch or contact handler. The error is reported to the listener and the loop goes on.

#include <functional>
#include <string>

namespace qv {

class Log;

class ErrorGuard {
 public:
  using Listener = std::function<void(const std::string& message)>;

  explicit ErrorGuard(Log& log);
  // Replaces the default listener, which logs "Handling the unhandled error" and the message.
  void setListener(Listener listener) { listener_ = std::move(listener); }

  // Runs fn; an exception escaping it is reported and swallowed. Returns false when it threw.
  bool run(const std::function<void()>& fn) const;
  template <class F>
  bool operator()(F&& fn) const { return run(std::function<void()>(std::forward<F>(fn))); }

  void report(const std::string& message) const;

 private:
  Log& log_;
  Listener listener_;
};

}  // namespace qv
