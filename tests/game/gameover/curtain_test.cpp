// The curtain of drips draws each column's new part into its picture every frame; the screen
// must show what drawing every column whole shows.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/display/Display.h"
#include "engine/display/RectShape.h"
#include "engine/display/Snapshot.h"
#include "tests/game/gameover/PanelFixture.h"

namespace quorvel::test {
namespace {

// A hash of the window's pixels, one a frame.
std::uint64_t windowHash(qv::Display& d) {
  auto s = d.windowPixels();
  if (!s) return 0;
  std::uint64_t h = 0;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const char*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    h = h * 1099511628211ull ^ std::hash<std::string_view>{}(std::string_view(row, static_cast<std::size_t>(s->w) * 4));
  }
  return h;
}

class Curtain : public PanelFixture {
 protected:
  void frame() {
    h().frames(1);
    h().engine().render();
  }
  // From the frame the panel opens in to past the curtain's end: the window's hash after each
  // frame. With whole, every column of the curtain is drawn whole from the panel's first frame.
  std::vector<std::uint64_t> run(bool whole, int& columns, int& redraws) {
    std::vector<std::uint64_t> hashes;
    qv::test::HarnessOptions small;
    small.pixelWidth = 320;  // half the pixels of the content: pieces at a scale of 0.5
    small.pixelHeight = 480;
    toHover(small);
    if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) return hashes;
    app().gameVars.score = 12;
    game().character()->killObject();
    for (int i = 0; i < 200 && (!panel() || panel()->phase() == GameOver::Phase::Idle); ++i) frame();
    EXPECT_NE(panel(), nullptr);
    if (!panel()) return hashes;
    auto& splodges = game().layers().gameOverSplodges;
    EXPECT_TRUE(splodges);
    if (!splodges) return hashes;
    columns = 0;
    for (std::size_t i = 0; i < splodges->numChildren(); ++i)
      if (auto sheet = std::dynamic_pointer_cast<qv::RectShape>(splodges->child(i))) {
        EXPECT_TRUE(sheet->growsInPlace());
        sheet->setGrowsInPlace(!whole);
        ++columns;
      }
    const int before = game().layers().gameOverSnapshot->redrawCount();
    hashes.push_back(windowHash(h().engine().display()));  // the panel's first frame
    // The longest column ends 2250 ms in, and the picture stops 500 ms later.
    for (int f = 0; f < 3200 / 16; ++f) {
      frame();
      hashes.push_back(windowHash(h().engine().display()));
    }
    redraws = game().layers().gameOverSnapshot->redrawCount() - before;
    return hashes;
  }
};

TEST_F(Curtain, ColumnsDrawnAsTheyGrowShowWhatDrawingThemWholeShowsOnEveryFrame) {
  int columns = 0, redraws = 0, wholeColumns = 0, wholeRedraws = 0;
  const auto grown = run(false, columns, redraws);
  if (IsSkipped() || HasFatalFailure()) return;
  reinstall();
  const auto whole = run(true, wholeColumns, wholeRedraws);
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_GT(columns, 10);
  EXPECT_EQ(columns, wholeColumns);
  EXPECT_GT(redraws, 100) << "the picture is redrawn while the curtain runs";
  EXPECT_EQ(redraws, wholeRedraws);
  ASSERT_EQ(grown.size(), whole.size());
  for (std::size_t f = 0; f < grown.size(); ++f) EXPECT_EQ(grown[f], whole[f]) << "frame " << f;
}

}  // namespace
}  // namespace quorvel::test
