#pragma once
// Opens an address in the browser or the store app. A phone opens its stores' own schemes
// ("itms-apps://", "market://") as well as web pages; the desktop hands only http and https
// addresses to its opener program.

#include <string>

namespace qv {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // True when the address was handed to the platform (not whether a browser showed it).
  virtual bool open(const std::string& address) = 0;

  // What the desktop opens: "http://" or "https://" (any case), something after it, and no
  // control characters or spaces anywhere.
  static bool isOpenable(const std::string& address);
  // What a phone's opener takes: a scheme (a letter, then letters, digits, "+", "-" or "."),
  // a colon, something after it, and no control characters or spaces anywhere.
  static bool isAddress(const std::string& address);
};

}  // namespace qv
