/*
 * Checks which library files the preload picks for given environment variables, and how a preload
 * reports what it could not open. The parameterised half builds a scratch driver folder, puts four
 * variables in place through EnvScope and compares defaultFiles() with an expected list in order.
 * The other half constructs preloads from explicit file lists and reads results only after
 * finish(), which is the point where the worker's effects may be looked at.
 */
#include "engine/display/GlDriverPreload.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/display/DisplayTestSupport.h"

namespace qv {
namespace {

using Env = std::vector<std::pair<const char*, std::optional<std::string>>>;

// Sets (or, with nullopt, removes) environment variables for one scope.
class EnvScope {
 public:
  // Each old value is copied into a string before setenv() runs, since the pointer from getenv()
  // may not survive a change to the environment. A name should appear once per scope: restoring
  // runs in list order, so a repeated name would end at its first new value.
  explicit EnvScope(const Env& values) {
    for (const auto& [name, value] : values) {
      const char* before = std::getenv(name);
      saved_.push_back({name, before ? std::optional<std::string>(before) : std::nullopt});
      if (value) ::setenv(name, value->c_str(), 1);
      else ::unsetenv(name);
    }
  }
  ~EnvScope() {
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name, value->c_str(), 1);
      else ::unsetenv(name);
    }
  }

 private:
  // Only the name pointers are kept, so the names must outlive the scope; string literals do.
  Env saved_;
};

// The order matters: the test pairs index 0 to 3 with the four variable fields of FilesCase.
constexpr const char* kNames[] = {"SDL_OPENGL_LIBRARY", "__GLX_VENDOR_LIBRARY_NAME",
                                  "MESA_LOADER_DRIVER_OVERRIDE", "LIBGL_DRIVERS_PATH"};

struct FilesCase {
  const char* name;
  const char* glLibrary;   // SDL_OPENGL_LIBRARY, null for unset
  const char* vendor;      // __GLX_VENDOR_LIBRARY_NAME
  const char* override_;   // MESA_LOADER_DRIVER_OVERRIDE
  const char* driversPath; // LIBGL_DRIVERS_PATH; "$D" is the folder holding swrast_dri.so and iris_dri.so
  std::vector<std::string> expected;  // "$D" as above
};

class GlDriverPreloadFiles : public ::testing::TestWithParam<FilesCase> {};

TEST_P(GlDriverPreloadFiles, FollowWhatTheWindowsGlLibrariesWillOpen) {
  const FilesCase& c = GetParam();
  testing::ScratchDir scratch;
  const std::string drivers = scratch.path().string();
  std::ofstream(scratch.file("swrast_dri.so")) << "x";
  std::ofstream(scratch.file("iris_dri.so")) << "x";
  const auto expand = [&](std::string s) {
    // Replaces until no "$D" is left, so "/nonexistent::$D" becomes "/nonexistent::" plus the
    // scratch path. It ends only because that path holds no "$D" itself.
    for (std::size_t at; (at = s.find("$D")) != std::string::npos;) s.replace(at, 2, drivers);
    return s;
  };
  const auto value = [&](const char* v) { return v ? std::optional<std::string>(expand(v)) : std::nullopt; };
  // All four are set or removed in every case, so settings of the machine running the test cannot
  // change the result.
  EnvScope env({{kNames[0], value(c.glLibrary)},
                {kNames[1], value(c.vendor)},
                {kNames[2], value(c.override_)},
                {kNames[3], value(c.driversPath)}});
  std::vector<std::string> expected;
  for (const std::string& e : c.expected) expected.push_back(expand(e));
  EXPECT_EQ(GlDriverPreload::defaultFiles(), expected);
}

// In the second case the list splits into "/nonexistent", an empty entry and the scratch folder;
// the first two yield nothing, so the driver comes from the third.
INSTANTIATE_TEST_SUITE_P(
    Environments, GlDriverPreloadFiles,
    ::testing::Values(
        FilesCase{"MesasSoftwareDriver", nullptr, nullptr, nullptr, "$D",
                  {"libGL.so.1", "libGLX_mesa.so.0", "$D/swrast_dri.so"}},
        // The first folder of the list that holds the driver.
        FilesCase{"SecondFolderOfTheList", nullptr, nullptr, nullptr, "/nonexistent::$D",
                  {"libGL.so.1", "libGLX_mesa.so.0", "$D/swrast_dri.so"}},
        FilesCase{"NoDriverFileOnThePath", nullptr, nullptr, nullptr, "/nonexistent",
                  {"libGL.so.1", "libGLX_mesa.so.0"}},
        FilesCase{"DriverChosenByName", nullptr, "mesa", "iris", "$D",
                  {"libGL.so.1", "libGLX_mesa.so.0", "$D/iris_dri.so"}},
        FilesCase{"ChosenDriverMissing", nullptr, nullptr, "radeonsi", "$D",
                  {"libGL.so.1", "libGLX_mesa.so.0"}},
        // Another vendor's GLX library, and no Mesa driver behind it.
        FilesCase{"AnotherVendor", nullptr, "nvidia", nullptr, "$D", {"libGL.so.1", "libGLX_nvidia.so.0"}},
        FilesCase{"AnotherGlLibrary", "/opt/gl/libGL.so.1", nullptr, nullptr, "$D",
                  {"/opt/gl/libGL.so.1", "libGLX_mesa.so.0", "$D/swrast_dri.so"}}),
    [](const ::testing::TestParamInfo<FilesCase>& info) { return std::string(info.param.name); });

TEST(GlDriverPreload, EachFileThatCannotBeOpenedHasItsReasonAndTheOthersStillLoad) {
  testing::ScratchDir scratch;
  std::ofstream(scratch.file("broken_dri.so")) << "not a library";
  // The loadable library sits between two failing ones, so the two reasons must come back in list
  // order with no entry for it.
  GlDriverPreload preload({"libqv-not-installed.so.1", "libc.so.6", scratch.file("broken_dri.so")});
  const std::vector<std::string> failed = preload.finish();
  ASSERT_EQ(failed.size(), 2u);
  EXPECT_NE(failed[0].find("libqv-not-installed.so.1"), std::string::npos) << failed[0];
  EXPECT_NE(failed[1].find(scratch.file("broken_dri.so")), std::string::npos) << failed[1];
  // Asked again, the same answer.
  EXPECT_EQ(preload.finish(), failed);
}

TEST(GlDriverPreload, NothingToOpenStartsNoWorkerAndFinishesAtOnce) {
  GlDriverPreload preload({});
  EXPECT_TRUE(preload.finish().empty());
}

// The step after the files (the first frame's pictures handed to their decoder) runs once,
// on the worker, after the last file, and has run when finish() answers, failures or not.
TEST(GlDriverPreload, TheStepAfterTheFilesRunsOnTheWorkerBeforeFinishAnswers) {
  for (const std::vector<std::string>& files :
       {std::vector<std::string>{}, std::vector<std::string>{"libc.so.6", "libqv-not-installed.so.1"}}) {
    // Plain variables suffice because they are read only after finish(). They are declared before
    // the preload so that they outlive it.
    int runs = 0;
    std::thread::id ranOn;
    GlDriverPreload preload(files, [&] {
      ++runs;
      ranOn = std::this_thread::get_id();
    });
    EXPECT_EQ(preload.finish().size(), files.empty() ? 0u : 1u);
    EXPECT_EQ(runs, 1);
    // A default id differs from this thread's too, so this proves something only together with the
    // run count above.
    EXPECT_NE(ranOn, std::this_thread::get_id());
    preload.finish();
    EXPECT_EQ(runs, 1);
  }
}

}  // namespace
}  // namespace qv
