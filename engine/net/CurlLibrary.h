#pragma once
// libcurl, opened through the dynamic loader when the first request needs it instead of with
// the game: it and the two dozen libraries it brings (TLS, compression, name lookup, ...)
// are no longer mapped and bound before the first frame. The global set-up runs once, with
// the load. A library that cannot be opened, lacks a function or fails its set-up is an
// answer, not a crash: every request then fails with its reason and the game plays offline.

#include <curl/curl.h>

#include <string>

namespace qv {

struct CurlLibrary {
  // The system's libcurl, unless QV_CURL_LIBRARY names another file (a way to try a machine
  // without it).
  static std::string defaultName();
  // The library of that name, loaded and set up once a process (from any thread; later calls
  // answer the same, failure included). Null when it is not usable; `error` then says why.
  static const CurlLibrary* load(const std::string& name, std::string& error);

  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_multi_poll) multi_poll = nullptr;
  decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
};

}  // namespace qv
