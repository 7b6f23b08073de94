/*
 * Pairs curl_global_init with a cleanup that runs only if it succeeded.
 */
#include "engine/net/CurlGlobal.h"

#include <curl/curl.h>

namespace qv {

CurlGlobal::CurlGlobal() : ok_(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}

CurlGlobal::~CurlGlobal() {
  if (ok_) curl_global_cleanup();
}

}  // namespace qv
