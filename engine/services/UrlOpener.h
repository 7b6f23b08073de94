#pragma once
// Opens an address in the browser or the store app. Only http and https addresses are opened.

#include <string>

namespace qv {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // True when the address was handed to the platform (not whether a browser showed it).
  virtual bool open(const std::string& address) = 0;

  // "http://" or "https://" (any case), something after it, and no control characters or
  // spaces anywhere.
  static bool isOpenable(const std::string& address);
};

}  // namespace qv
