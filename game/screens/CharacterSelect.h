#pragma once
// `characterSelect`: the whole roster on three horizontal pages, one per pack, each a vertical
// list of rows of four characters, one row per category. Locked characters are white
// silhouettes named "?". At the top: the unlocked count, the best score, the deaths and the
// medals won. Tapping a character selects it (tapping the selected one again closes the
// screen); "RANDOM" plays a random unlocked character each run. The screen also hosts the
// reveal of new characters (UnlockReveal) and the hidden unlock gestures (HiddenTriggers).
//
// Opened by the home menu's character button and by the game scene whenever characters wait
// to be revealed. It lies on the stage above everything of the game scene; the scene owns it
// (shared, so that a close that reloads the scene from inside one of its own callbacks
// finishes safely) and calls release() at teardown.
//
// Lifecycle: loading (the 35 rows built one per 30 ms step, input blocked) -> ready (browse,
// select, page, scroll) -> optionally a reveal (input blocked) -> closed by the close button,
// the back key, a second tap on the selection, or by itself after a starter's reveal.
// Closing reloads the game scene when no starter had been picked, when the page moved to or
// from page 2, or after a free character.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/FrameListeners.h"
#include "engine/core/Timers.h"
#include "engine/display/Group.h"
#include "game/presentation/Ease.h"

namespace qv {
class DisplayObject;
class RectShape;
class Text;
struct TouchEvent;
}  // namespace qv

namespace quorvel {

struct App;
class Button;
class CharacterBody;
class CharacterIcon;
class HiddenTriggers;
class UnlockReveal;

// One character of the list. The icon sits in its row's group; positions in list space.
struct SelectIcon {
  int num = 0;        // roster number, from 1
  bool unlocked = false;
  int row = 0;        // global row number, 1..35
  int col = 0;        // 1..4
  int page = 0;       // 1..3
  std::shared_ptr<CharacterIcon> icon;
  CharacterBody* character() const;
};

// One row of four, with its category name, check box and count.
struct SelectRow {
  int number = 0;       // global, 1..35
  int page = 0;
  std::shared_ptr<qv::Group> group;  // at (page offset, row y) in the list
  std::shared_ptr<qv::DisplayObject> checkBox;
  std::shared_ptr<qv::Text> count;
  std::vector<int> nums;  // roster numbers, in column order
};

// A number over a rule over a label.
struct StatBlock {
  std::shared_ptr<qv::Group> group;
  std::shared_ptr<qv::Text> number, label;
};

class CharacterSelect : public std::enable_shared_from_this<CharacterSelect> {
 public:
  // Layout, content units (screen space unless "list").
  static constexpr double kTop = 269;              // the list's resting y
  static constexpr double kBottomRoom = 16;        // left below a page's lowest part at the limit
  static constexpr double kRowRuleDrop = 90;       // a row's rule, below the row
  static constexpr double kRowReachUp = 80;        // a row's category name and characters,
  static constexpr double kRowReachDown = 55;      // above the row, and its names below
  static constexpr double kRandomHalfHeight = 19;  // half the RANDOM check box's art
  // RANDOM's list y: below the last row of page 1.
  static constexpr double randomY() { return kRowSpacing * 16 + 50; }
  static constexpr double kRowSpacing = 185;       // list y of row r: 185 (r - 1) + 79.75
  static constexpr double kFirstRowY = 79.75;
  static constexpr double kColumnSpacing = 0.23;   // times W
  static constexpr double kBandBottom = 211;       // the band that hides the list above it
  static constexpr double kScrollAreaTop = 180;
  static constexpr double kScrollRate = 0.3;       // the list's share of the way each frame
  static constexpr double kDragFactor = 1.5;       // list travel per unit of finger travel
  static constexpr double kDragThreshold = 30;     // list travel that makes a touch a drag
  static constexpr double kPageSlideMs = 100;
  static constexpr double kRowStepMs = 30;         // the loader builds one row per step
  static constexpr int kRows = 35;
  static constexpr double kSparkleMs = 200;        // one icon sparkles this often
  static constexpr double kIconPressScale = 1.2;
  static constexpr double kIconPressMs = 50;
  // Locked icons are silhouettes within this much of the screen (content units, above and
  // below), and let theirs go beyond kSilhouetteDrop.
  static constexpr double kSilhouetteReach = 300;
  static constexpr double kSilhouetteDrop = 600;

  // The app is not owned and outlives the screen. onClose (may be empty) runs when the
  // screen closes.
  static std::shared_ptr<CharacterSelect> create(App& app, std::function<void()> onClose = {});
  ~CharacterSelect();
  CharacterSelect(const CharacterSelect&) = delete;
  CharacterSelect& operator=(const CharacterSelect&) = delete;

  // Closes the screen: stores the press count, reports it, refreshes the game scene's
  // character, removes everything and, by the rules above, reloads the game scene (last).
  void destroy();
  // The game scene's teardown: everything stops and goes, nothing is reloaded. Safe to call
  // after destroy().
  void release();
  bool closed() const { return closed_; }

  // --- what the reveal and the hidden triggers use ---
  App& app() const { return app_; }
  const std::shared_ptr<qv::Group>& group() const { return group_; }
  const std::shared_ptr<qv::Group>& list() const { return list_; }
  // Above everything on the screen but the blocker: the reveal's large name, its particles.
  const std::shared_ptr<qv::Group>& front() const { return front_; }
  SelectIcon* icon(int num);
  const std::vector<SelectIcon>& icons() const { return icons_; }
  const std::vector<SelectRow>& rows() const { return rows_; }
  int page() const { return page_; }
  int pageOf(int num) const;
  // The list's x for a page (the page centred on the screen).
  double pageX(int page) const;
  // Switches the page: the list slides there over 100 ms, the limit follows.
  void showPage(int page, bool scrollToTop);
  // Slides the list to an x over ms (in-out-quad).
  void slideList(double x, double ms);
  double scrollTop() const { return kTop; }
  // The list may go up to -limit: until the page's lowest part stands a little above the
  // screen's bottom edge, so the end of every page (the last row, RANDOM and the mystery
  // button, the dials with all their dots) can be seen below the band; and on, when a row
  // would then stand across the band's edge, until that row is wholly behind the band.
  // Negative when the page fits below its resting place with room to spare.
  double scrollLimit() const;
  // The list y of the lowest part of a page.
  double pageBottom(int page) const;
  // The list y that brings a row (list y) into view.
  static double rowFocus(double rowY) { return 150 - (rowY - 185); }
  void setScrollTarget(double y);
  double scrollTarget() const { return scroll_.actual; }
  double scrollY() const { return scroll_.eased; }
  // The invisible full-screen blocker above everything.
  void block(bool on);
  bool blocked() const;
  bool starterPickedAtOpening() const { return starterAtOpening_; }
  // The check boxes and counts of every row; may start a row's celebration (not on the first
  // update, not when skipped). Answers whether one started.
  bool updateCheckBoxes(bool skipCelebration = false);
  // The icon becomes the selection: marker, "RANDOM" unticked, stores the choice.
  void selectIcon(int num);
  void moveMarkerTo(int num);
  void setRandom(bool on, bool save = true);
  bool random() const;
  // The top stat block: the unlocked count over the roster size.
  void refreshUnlockedCount(bool pop);
  int unlockedCount() const;
  UnlockReveal& reveal() const { return *reveal_; }
  HiddenTriggers& triggers() const { return *triggers_; }
  bool loaded() const { return loaded_; }
  int rowsBuilt() const { return static_cast<int>(rows_.size()); }
  std::optional<int> selection() const { return selection_; }
  const std::shared_ptr<qv::DisplayObject>& marker() const { return marker_; }
  const std::shared_ptr<qv::DisplayObject>& randomBox() const { return randomBox_; }
  const std::shared_ptr<Button>& leftArrow() const { return left_; }
  const std::shared_ptr<Button>& rightArrow() const { return right_; }
  const std::shared_ptr<Button>& upArrow() const { return up_; }
  const std::shared_ptr<Button>& closeButton() const { return close_; }
  const std::shared_ptr<Button>& shareButton() const { return share_; }
  const std::vector<StatBlock>& stats() const { return stats_; }
  const std::shared_ptr<qv::Group>& medals() const { return medals_; }
  bool dragged() const { return dragged_; }

  // The runner's view: page, scroll, selection, waiting list, the reveal's phase.
  nlohmann::json state() const;

  // Use create(); public only for std::make_shared.
  CharacterSelect(App& app, std::function<void()> onClose);

 private:
  void open();
  void buildFixed();
  void buildStats();
  void buildMedals();
  void buildPageBar();
  void buildList();
  void buildRow(int k);
  void buildRandom();
  void showList();
  // The locked icons of the rows on screen or about to be (the page shown or slid to, near the
  // screen where the list stands or where it is heading) get their white silhouettes; those of
  // rows well away from both let them go, so that a visit keeps a few screens of them.
  void showSilhouettesNearView();
  void frame();
  bool onScrollTouch(qv::TouchEvent& e);
  bool onIconTouch(int num, qv::TouchEvent& e);
  void iconReleased(int num);
  void sparkleTick();
  void updateArrows();
  std::shared_ptr<Button> addButton(const std::string& frame, double x, double y,
                                    std::function<void()> onRelease);
  std::shared_ptr<qv::Text> addText(qv::Group& parent, const std::string& text,
                                    const std::string& font, double size, double x, double y,
                                    int align, double width = 0);
  void stopAll();

  App& app_;
  std::function<void()> onClose_;
  std::shared_ptr<qv::Group> group_, list_, front_;
  std::shared_ptr<qv::RectShape> blocker_, scrollArea_;
  std::shared_ptr<qv::Group> loader_;
  std::shared_ptr<qv::RectShape> loaderBar_;
  std::shared_ptr<qv::DisplayObject> marker_;
  std::shared_ptr<Button> close_, share_, left_, right_, up_;
  std::shared_ptr<qv::DisplayObject> randomBox_;
  std::vector<StatBlock> stats_;
  std::shared_ptr<qv::Group> medals_;
  std::vector<std::string> names_;   // roster order
  std::vector<SelectIcon> icons_;    // index num - 1, filled as rows are built
  std::vector<SelectRow> rows_;
  std::vector<std::optional<int>> rowCounts_;  // unlocked per row at the last update
  bool countsTaken_ = false;
  int page_ = 1;
  bool openedOnPage2_ = false;
  bool starterAtOpening_ = false;
  bool loaded_ = false;
  bool closed_ = false;
  bool released_ = false;
  Ease scroll_ = Ease::create(kTop);
  std::optional<int> selection_;
  std::optional<int> pressed_;       // the unlocked icon under the touch in progress
  bool dragged_ = false;
  bool dragging_ = false;
  int dragTouch_ = 0;
  double dragListY_ = 0, dragFingerY_ = 0;
  qv::FrameListeners::Id frameListener_ = 0;
  qv::Timers::Id sparkleTimer_ = 0;
  std::unique_ptr<UnlockReveal> reveal_;
  std::unique_ptr<HiddenTriggers> triggers_;
};

}  // namespace quorvel
