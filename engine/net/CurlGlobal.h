#pragma once
// libcurl's global set-up, held by whoever makes requests. libcurl counts the calls, so
// several holders (one per Http object) are fine.

namespace qv {

class CurlGlobal {
 public:
  CurlGlobal();
  ~CurlGlobal();
  CurlGlobal(const CurlGlobal&) = delete;
  CurlGlobal& operator=(const CurlGlobal&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

}  // namespace qv
