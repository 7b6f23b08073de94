#include "engine/net/CurlLibrary.h"

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>

namespace qv {

namespace {

// The file name of libcurl's ABI on this system (the same since libcurl 7.16).
#if defined(__APPLE__)
constexpr const char* kSystemName = "libcurl.4.dylib";
#else
constexpr const char* kSystemName = "libcurl.so.4";
#endif

struct Loaded {
  std::unique_ptr<CurlLibrary> library;  // null when it failed
  std::string error;
};

Loaded open(const std::string& name) {
  Loaded out;
  // Kept open for the process: handles and threads of it may outlive any one user.
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    out.error = why ? why : "cannot open " + name;
    return out;
  }
  auto lib = std::make_unique<CurlLibrary>();
  bool missing = false;
  const auto bind = [&](auto& slot, const char* symbol) {
    if (missing) return;
    void* f = dlsym(handle, symbol);
    if (!f) {
      out.error = name + " has no " + symbol;
      missing = true;
      return;
    }
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(f);
  };
  bind(lib->global_init, "curl_global_init");
  bind(lib->easy_init, "curl_easy_init");
  bind(lib->easy_cleanup, "curl_easy_cleanup");
  bind(lib->easy_setopt, "curl_easy_setopt");
  bind(lib->easy_getinfo, "curl_easy_getinfo");
  bind(lib->easy_strerror, "curl_easy_strerror");
  bind(lib->multi_init, "curl_multi_init");
  bind(lib->multi_cleanup, "curl_multi_cleanup");
  bind(lib->multi_add_handle, "curl_multi_add_handle");
  bind(lib->multi_remove_handle, "curl_multi_remove_handle");
  bind(lib->multi_perform, "curl_multi_perform");
  bind(lib->multi_info_read, "curl_multi_info_read");
  bind(lib->multi_poll, "curl_multi_poll");  // libcurl 7.66
  bind(lib->multi_wakeup, "curl_multi_wakeup");  // libcurl 7.68
  if (missing) return out;
  // Its global state lives as long as the process: there is no cleanup to pair it with.
  if (const CURLcode rc = lib->global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
    out.error = name + " could not be set up: " + lib->easy_strerror(rc);
    return out;
  }
  out.library = std::move(lib);
  return out;
}

}  // namespace

std::string CurlLibrary::defaultName() {
  if (const char* env = std::getenv("QV_CURL_LIBRARY"); env && *env) return env;
  return kSystemName;
}

const CurlLibrary* CurlLibrary::load(const std::string& name, std::string& error) {
  static std::mutex mutex;
  static std::map<std::string, Loaded> loaded;
  std::lock_guard lock(mutex);
  auto it = loaded.find(name);
  if (it == loaded.end()) it = loaded.emplace(name, open(name)).first;
  error = it->second.error;
  return it->second.library.get();
}

}  // namespace qv
