#include "engine/display/GlDriverPreload.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace fs = std::filesystem;

namespace qv {

namespace {

std::string envOr(const char* name, const std::string& otherwise) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : otherwise;
}

// The folders Mesa looks in for its DRI drivers: those LIBGL_DRIVERS_PATH lists, else its
// built-in one, dri/ in the system's library folder (the C library's folder stands for it).
std::vector<fs::path> driverFolders() {
  std::vector<fs::path> out;
  if (const char* list = std::getenv("LIBGL_DRIVERS_PATH"); list && *list) {
    std::stringstream in(list);
    for (std::string dir; std::getline(in, dir, ':');)
      if (!dir.empty()) out.emplace_back(dir);
    return out;
  }
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&std::getenv), &info) && info.dli_fname)
    out.push_back(fs::path(info.dli_fname).parent_path() / "dri");
  return out;
}

}  // namespace

std::vector<std::string> GlDriverPreload::defaultFiles() {
  // The window's own GL library comes first, as SDL names it.
  std::vector<std::string> files{envOr("SDL_OPENGL_LIBRARY", "libGL.so.1")};
  const std::string vendor = envOr("__GLX_VENDOR_LIBRARY_NAME", "mesa");
  files.push_back("libGLX_" + vendor + ".so.0");
  if (vendor != "mesa") return files;
  const std::string driver = envOr("MESA_LOADER_DRIVER_OVERRIDE", "swrast") + "_dri.so";
  for (const fs::path& dir : driverFolders()) {
    std::error_code ec;
    if (fs::is_regular_file(dir / driver, ec)) {
      files.push_back((dir / driver).string());
      break;
    }
  }
  return files;
}

GlDriverPreload::GlDriverPreload(std::vector<std::string> files, std::function<void()> then)
    : files_(std::move(files)), then_(std::move(then)) {
  if (!files_.empty() || then_) worker_ = std::thread([this] { run(); });
}

GlDriverPreload::~GlDriverPreload() {
  finish();
  for (void* h : handles_) dlclose(h);
}

std::vector<std::string> GlDriverPreload::finish() {
  if (worker_.joinable()) worker_.join();
  return failed_;
}

void GlDriverPreload::run() {
#if defined(__SANITIZE_ADDRESS__)
  // What the driver allocates as it loads is the driver's (see Display's GL leak note).
  __lsan_disable();
#endif
  for (const std::string& file : files_) {
    // RTLD_NOW: every symbol is bound here, on this thread, not later on the game thread.
    if (void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      handles_.push_back(h);
    } else {
      const char* why = dlerror();
      failed_.push_back(why ? why : file + ": cannot be opened");
    }
  }
#if defined(__SANITIZE_ADDRESS__)
  __lsan_enable();
#endif
  if (then_) then_();
}

}  // namespace qv
