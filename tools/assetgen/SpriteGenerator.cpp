/*
 * Draws the sprite sheets and writes each as a PNG and a JSON table at every scale in kScales,
 * rewriting only sheets that changed or lack files. allSheetJobs lists the work; generateSheets
 * checks frame names and packs the layouts on the calling thread, then hands one task per sheet to
 * parallelFor. A task renders at 1x, hashes the result and either keeps the files or replaces
 * them, storing the hash last. Tasks only read the finished work list; the run's counters and the
 * console are shared under a mutex.
 */
#include "tools/assetgen/SpriteGenerator.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

#include "tools/assetgen/Sheets.h"

#ifdef QV_ASSETGEN_CHARACTERS
#include "tools/assetgen/characters/Characters.h"
#endif

namespace assetgen {

namespace fs = std::filesystem;

namespace {

// Both upToDate and the write loop walk this list, so a scale added here makes stored sheets stale
// until its files exist.
constexpr int kScales[] = {1, 2, 4};

// Runs task(i) for i in 0..count-1 on up to `threads` threads.
template <typename Task>
void parallelFor(size_t count, unsigned threads, Task task) {
  // Handing out indices from one atomic counter gives each index to exactly one thread, and a slow
  // task holds up no other thread.
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t i = next++; i < count; i = next++) task(i);
  };
  std::vector<std::thread> pool;
  // The caller is one of the n: 8 threads for 5 tasks gives n = 5, four of them in the pool. With
  // no tasks n is still 1 and the caller's loop ends at once.
  const unsigned n = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(count)));
  for (unsigned t = 1; t < n; ++t) pool.emplace_back(worker);
  worker();
  // The workers use next, count and task by reference from this stack frame, so they must end
  // before it returns.
  for (std::thread& t : pool) t.join();
}

fs::path fingerprintPath(const SheetJob& job) { return job.folder / ("." + job.name + ".hash"); }

std::string hexOf(std::uint64_t v) {
  // Sixteen digits and the terminator; zero padding makes 255 read 00000000000000ff.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

bool upToDate(const SheetJob& job, const std::string& fingerprint) {
  std::ifstream in(fingerprintPath(job));
  std::string stored;
  // Reading a word drops the newline written after the hash; a missing or empty file fails the
  // read and counts as stale.
  if (!(in >> stored) || stored != fingerprint) return false;
  for (int scale : kScales) {
    const std::string stem = job.name + scaleSuffix(scale);
    if (!fs::exists(job.folder / (stem + ".png")) || !fs::exists(job.folder / (stem + ".json")))
      return false;
  }
  return true;
}

// Writes through a temporary file and a rename, so an interrupted run never leaves half a file.
bool writeText(const fs::path& path, const std::string& text) {
  const fs::path tmp = path.string() + ".tmp";
  {
    // The inner scope closes the stream before the rename.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!(out << text) || !out.flush()) return false;
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  return !ec;
}

bool writePng(const fs::path& path, cairo_surface_t* image) {
  const fs::path tmp = path.string() + ".tmp";
  if (cairo_surface_write_to_png(image, tmp.c_str()) != CAIRO_STATUS_SUCCESS) return false;
  std::error_code ec;
  fs::rename(tmp, path, ec);
  return !ec;
}

}  // namespace

std::vector<SheetJob> allSheetJobs(const fs::path& shareDir, const fs::path& sourceDataDir) {
  const fs::path sprites = shareDir / "sprites";
  std::vector<SheetJob> jobs;
  jobs.push_back({"uI", sprites, sheets::uiSheet()});
  jobs.push_back({"uI02", sprites, sheets::ui02Sheet()});
  jobs.push_back({"game", sprites, sheets::gameSheet()});
#ifdef QV_ASSETGEN_CHARACTERS
  jobs.push_back({"objectsWhite", sprites, characters::objectsWhiteSheet(sourceDataDir)});
  jobs.push_back({"objects", sprites, characters::objectsSheet(sourceDataDir)});
#else
  (void)sourceDataDir;
#endif
  jobs.push_back({"splats", sprites, sheets::splatsSheet()});
  // generateSheets picks the fixed width by this name, so the two must change together.
  jobs.push_back({"kestrowSplash", sprites / "splash", sheets::splashSheet()});
  return jobs;
}

SpriteRunResult generateSheets(const std::vector<SheetJob>& jobs, unsigned threads) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  SpriteRunResult result;
  std::mutex report;  // guards result and the console

  struct Work {
    const SheetJob* job;
    SheetLayout layout;
  };
  std::vector<Work> work;
  std::set<std::string> seen;  // the game finds a frame by name alone, across all sheets
  for (const SheetJob& job : jobs) {
    bool unique = true;
    for (const FrameSpec& f : job.frames) {
      if (!seen.insert(f.name).second) {
        std::cerr << "assetgen: frame name " << f.name << " is used twice (sheet " << job.name
                  << ")\n";
        unique = false;
      }
    }
    if (!unique) {
      result.ok = false;
      continue;
    }
    if (job.frames.empty()) {
      std::cerr << "assetgen: sheet " << job.name << " has no frames; not written\n";
      result.ok = false;
      continue;
    }
    // The splash keeps its four-across shape.
    const int maxWidth = job.name == "kestrowSplash" ? 610 : 0;
    work.push_back({&job, packShelves(job.frames, 2, maxWidth)});
  }

  // One task per sheet: the 1x drawing decides whether the larger ones are needed at all.
  parallelFor(work.size(), threads, [&](size_t i) {
    const SheetJob& job = *work[i].job;
    const SheetLayout& layout = work[i].layout;
    CairoSurface image1x = renderSheet(job.frames, layout, 1);
    const std::string fingerprint = hexOf(sheetFingerprint(job.frames, layout, image1x.get()));
    if (upToDate(job, fingerprint)) {
      std::lock_guard lock(report);
      ++result.kept;
      return;
    }
    std::error_code ec;
    fs::create_directories(job.folder, ec);
    bool ok = !ec;
    for (int scale : kScales) {
      if (!ok) break;
      const std::string stem = job.name + scaleSuffix(scale);
      // The 1x picture already drawn for the fingerprint is used up here instead of being drawn
      // twice.
      CairoSurface image = scale == 1 ? std::move(image1x) : renderSheet(job.frames, layout, scale);
      ok = writePng(job.folder / (stem + ".png"), image.get()) &&
           writeText(job.folder / (stem + ".json"),
                     describeSheet(job.frames, layout, scale).dump(1) + "\n");
    }
    // The fingerprint goes last: a sheet cut short is drawn again next time.
    ok = ok && writeText(fingerprintPath(job), fingerprint + "\n");
    // Taken only after the drawing and writing, so the sheets really run in parallel.
    std::lock_guard lock(report);
    if (ok) {
      ++result.written;
      std::cout << "assetgen: " << job.name << " " << layout.width << "x" << layout.height << ", "
                << job.frames.size() << " frames\n";
    } else {
      result.ok = false;
      std::cerr << "assetgen: could not write sheet " << job.name << " into " << job.folder << "\n";
    }
  });
  return result;
}

}  // namespace assetgen
