#pragma once
// The answer to one HTTP GET, as delivered on the game thread.

#include <cstdint>
#include <string>

namespace qv {

struct HttpResponse {
  std::uint64_t requestId = 0;
  std::string url;
  long status = 0;     // the HTTP status; 0 when no answer came (refused, timed out, ...)
  std::string body;    // the body as received (also kept for error statuses)
  // Empty on success (a 2xx answer). Otherwise a readable reason: "HTTP 404", "Timeout was
  // reached", "response body larger than 1048576 bytes", "only http and https addresses".
  std::string error;

  bool isError() const { return !error.empty(); }
};

}  // namespace qv
