/*
 * Runs the character select screen: a paged, scrolling list of character rows under a fixed
 * header, where a tap selects a character and a second tap on it closes the screen. open() reads
 * the saved state and builds the fixed parts, then a timer adds one row per step until showList()
 * unblocks input and starts the frame listener. Touches set only the scroll target; frame() eases
 * the list towards it. Icons are addressed by roster number, 1-based, through icon(), which gives
 * null while one isn't built. Closing by destroy() saves, notifies and may reload the scene,
 * whereas the destructor merely stops things; both end in stopAll().
 */
#include "game/screens/CharacterSelect.h"

#include <algorithm>
#include <cmath>

#include "engine/display/Display.h"
#include "engine/display/RectShape.h"
#include "engine/display/Sprite.h"
#include "engine/display/Text.h"
#include "engine/scene/SceneManager.h"
#include "game/app/App.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/Objects.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/Helpers.h"
#include "game/presentation/Languages.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"
#include "game/screens/Button.h"
#include "game/screens/Celebrations.h"
#include "game/screens/CharacterIcon.h"
#include "game/screens/HiddenTriggers.h"
#include "game/screens/UnlockReveal.h"
#include "game/services/Gc.h"
#include "game/services/KestrowAnalytics.h"
#include "game/services/ShareGroup.h"
#include "game/state/GameVars.h"
#include "game/state/PlayerData.h"

namespace quorvel {
namespace {

// Picks one of two sound variants at random: "switchDown" becomes "switchDown01" or
// "switchDown02".
std::string clickName(App& app, const char* base) {
  return std::string(base) + "0" + std::to_string(app.engine.random().between(1, 2));
}

// The picture of the screen in the documents folder, handed to the platform's share sheet with
// the store link and the message.
void shareScreen(App& app, qv::DisplayObject& screen, const std::string& fileName,
                 const std::string& message) {
  app.shareGroup.share({fileName, screen.shared_from_this(), message});
}

void userAction(App& app, const std::string& action, const std::string& label, double value) {
  app.kestrowanalytics.userAction(action, label, value);
}

}  // namespace

CharacterBody* SelectIcon::character() const { return icon ? icon->character().get() : nullptr; }

CharacterSelect::CharacterSelect(App& app, std::function<void()> onClose)
    : app_(app), onClose_(std::move(onClose)) {}

// Dropping the screen without destroy() stops its timers and icons but saves nothing, calls no
// onClose_ and requests no reload.
CharacterSelect::~CharacterSelect() { release(); }

std::shared_ptr<CharacterSelect> CharacterSelect::create(App& app, std::function<void()> onClose) {
  // open() hands out weak_from_this() pointers, which stay empty until a shared_ptr owns the
  // screen, so it can't run from the constructor.
  auto screen = std::make_shared<CharacterSelect>(app, std::move(onClose));
  screen->open();
  return screen;
}

void CharacterSelect::open() {
  GameVars& vars = app_.gameVars;
  auto& settings = app_.playerData.settings();
  Objects& objects = app_.objects;
  // 1-4. What the screen shows is read once, at opening.
  if (vars.unlockCharacters.empty()) objects.checkUnlocks("characterSelect");
  names_ = objects.getObjectList();
  objects.getUnlockedObjects();  // mirrors every unlock to the cloud
  // Remembered as it was at opening, since a starter may be picked during the visit; destroy()
  // uses the old answer to decide on a reload.
  starterAtOpening_ = settings.has("hasPickedStarter");
  vars.selectedCharacter = static_cast<int>(settings.getNumber("selectedCharacter", 1));
  vars.mysteryCount = static_cast<int>(settings.getNumber("mystery"));
  page_ = std::max(1, objects.getPage(vars.selectedCharacter));
  openedOnPage2_ = page_ == 2;
  if (!starterAtOpening_) objects.resetLocks();  // the starter pick decides the first character
  // Sized for the whole roster before a row exists, so num - 1 is a valid index from the start.
  // Entries without an icon read as null through icon().
  icons_.resize(names_.size());
  rowCounts_.assign(kRows, std::nullopt);

  group_ = std::make_shared<qv::Group>();
  group_->name = "characterSelect";
  app_.engine.stage().insert(group_);
  app_.screenOpened("characterSelect", group_);
  // Both helpers must exist before buildFixed(), which asks triggers_ to build into the group
  // above the list.
  reveal_ = std::make_unique<UnlockReveal>(app_, *this);
  triggers_ = std::make_unique<HiddenTriggers>(app_, *this);
  buildFixed();

  // While the screen is open the back key closes it, and then does nothing.
  std::weak_ptr<CharacterSelect> weak = weak_from_this();
  app_.env.backButtonFunction = [weak, &app = app_] {
    auto self = weak.lock();
    if (!self) return;
    self->destroy();
    app.env.backButtonFunction = nullptr;
  };
  userAction(app_, "Opened character select", "Characters", unlockedCount());

  // The rows are built one per step, then the list shows and the waiting character is revealed.
  block(true);
  auto step = std::make_shared<int>(0);
  // The timer fires kRows + 1 times: steps 1 to kRows build a row each, and the extra one calls
  // showList(). The counter is shared through a pointer because it has to survive from one call to
  // the next.
  app_.engine.timers().after(group_, kRowStepMs, [weak, step] {
    auto self = weak.lock();
    if (!self || self->closed_) return;
    ++*step;
    if (*step <= kRows) self->buildRow(*step);
    else self->showList();
  }, kRows + 1);
}

// Insertion order is stacking order here: background, scroll area, list, the group above the list,
// then the band, which hides rows scrolled up behind the header. The header's texts and buttons
// follow so that they lie on the band, and the blocker comes last to cover everything.
void CharacterSelect::buildFixed() {
  const Env& env = app_.env;
  const qv::Color bg = app_.colorSchemes.get("bg01");
  auto swallow = [](qv::TouchEvent&) { return true; };

  auto back = qv::newRect(env.W, env.H);
  back->name = "selectBackground";
  back->setFillColor(bg);
  back->setPosition(env.C.x, env.C.y);
  back->setTouchHandler(swallow);
  group_->insert(back);

  scrollArea_ = qv::newRect(env.W, env.H - kScrollAreaTop);
  scrollArea_->name = "scrollArea";
  scrollArea_->setAnchor(0.5, 0);
  scrollArea_->setPosition(env.C.x, kScrollAreaTop);
  // Not drawn, yet still hit-testable, so it catches drags that start between the icons.
  scrollArea_->setVisible(false);
  scrollArea_->hitTestable = true;
  std::weak_ptr<CharacterSelect> weak = weak_from_this();
  scrollArea_->setTouchHandler([weak](qv::TouchEvent& e) {
    auto self = weak.lock();
    return self ? self->onScrollTouch(e) : false;
  });
  group_->insert(scrollArea_);

  list_ = std::make_shared<qv::Group>();
  list_->name = "selectList";
  list_->setPosition(pageX(page_), kTop);
  list_->setVisible(false);
  group_->insert(list_);
  marker_ = app_.spriteManager.getSprite("select");
  marker_->name = "selectMarker";
  marker_->setVisible(false);
  list_->insert(marker_);
  buildList();

  auto above = std::make_shared<qv::Group>();  // the mystery button, over the list
  above->name = "selectAboveList";
  group_->insert(above);
  triggers_->build(*above);

  auto band = qv::newRect(env.W, kBandBottom);
  band->name = "selectBand";
  band->setAnchor(0.5, 0);
  band->setPosition(env.C.x, 0);
  band->setFillColor(bg);
  // Without this, a touch on the header could reach an icon that has scrolled underneath it.
  band->setTouchHandler(swallow);
  group_->insert(band);

  close_ = addButton("buttonClose", 34, 36, [weak] {
    if (auto self = weak.lock()) self->destroy();
  });
  share_ = addButton("buttonShare", env.W - 34, 36, [weak] {
    auto self = weak.lock();
    if (self && !self->closed_)
      shareScreen(self->app_, *self->group_, "characterSelect.jpg",
                  self->app_.languages.get("My mulpables!"));
  });
  addText(*group_, app_.languages.get("MULPABLES"), env.font.bold, 34, env.C.x, 44, 1);
  auto rule = app_.spriteManager.getSprite("line03");
  rule->setPosition(env.C.x, 66);
  group_->insert(rule);
  buildStats();
  buildMedals();
  buildPageBar();

  front_ = std::make_shared<qv::Group>();
  front_->name = "selectFront";
  group_->insert(front_);

  loader_ = std::make_shared<qv::Group>();
  loader_->name = "loader";
  loader_->setPosition(env.C.x, env.C.y + 50);
  loader_->insert(app_.spriteManager.getSprite("loader"));
  loaderBar_ = qv::newRect(202, 10);
  loaderBar_->name = "loaderBar";
  // Anchored at its left end and placed at minus half its width of 202, the bar grows rightwards
  // and is centred once full.
  loaderBar_->setAnchor(0, 0.5);
  loaderBar_->setX(-101);
  loaderBar_->setXScale(0.001);
  loaderBar_->setFillColor(app_.colorSchemes.get("text"));
  loader_->insert(loaderBar_);
  group_->insert(loader_);

  blocker_ = qv::newRect(env.W, env.H);
  blocker_->name = "selectBlocker";
  blocker_->setPosition(env.C.x, env.C.y);
  blocker_->setVisible(false);
  blocker_->setTouchHandler(swallow);
  group_->insert(blocker_);
}

void CharacterSelect::buildStats() {
  const Env& env = app_.env;
  auto& s = app_.playerData.settings();
  struct StatLine { std::string number, label; };
  const StatLine lines[] = {
      {std::to_string(unlockedCount()) + " / " + std::to_string(names_.size()), "MULPABLES"},
      {std::to_string(static_cast<long>(s.getNumber("score"))), "TOP SCORE"},
      {std::to_string(static_cast<long>(s.getNumber("totalMulps"))), "TOTAL MULPS"}};
  // The blocks stand 100 units to the left of the centre, on it, and 100 to the right. The
  // unlocked count must stay first, because refreshUnlockedCount() updates stats_.front().
  for (int i = 0; i < 3; ++i) {
    StatBlock b;
    b.group = std::make_shared<qv::Group>();
    b.group->name = "statBlock";
    b.group->setPosition(env.C.x + (i - 1) * 100, 104);
    b.number = addText(*b.group, lines[i].number, env.font.reserve, 20, 0, -12, 1);
    b.group->insert(app_.spriteManager.getSprite("line01"));
    b.label = addText(*b.group, app_.languages.get(lines[i].label), env.font.bold, 12, 0, 12, 1);
    group_->insert(b.group);
    stats_.push_back(b);
  }
}

void CharacterSelect::buildMedals() {
  const Env& env = app_.env;
  auto& s = app_.playerData.settings();
  medals_ = std::make_shared<qv::Group>();
  medals_->name = "medalTotals";
  const char* frames[] = {"medalSmallBronze", "medalSmallSilver", "medalSmallGold", "medalSmallPlatinum"};
  // The fourth medal appears once the player has at least one of them; until then the row has
  // three and is centred as three.
  const int shown = s.getNumber("medals4") > 0 ? 4 : 3;
  for (int k = 1; k <= shown; ++k) {
    const double x = k * 0.4 * env.C.x;
    auto medal = app_.spriteManager.getSprite(frames[k - 1]);
    medal->name = frames[k - 1];
    medal->setX(x);
    medals_->insert(medal);
    auto count = addText(*medals_, "x " + std::to_string(static_cast<long>(s.getNumber("medals" + std::to_string(k)))),
                         env.font.reserve, 12, x + 22, 0, 1);
    count->name = "medalCount";
  }
  // The group is centred on the screen.
  const qv::Rect b = medals_->localBounds();
  // The medals start at an offset, so the middle of their bounds is subtracted. Bounds from x = 60
  // with width 200 have their middle at 160, and the group goes to C.x - 160.
  medals_->setPosition(env.C.x - (b.x + b.w / 2), 150);
  group_->insert(medals_);
}

void CharacterSelect::buildPageBar() {
  const Env& env = app_.env;
  for (double y : {180.0, 211.0}) {
    auto rule = app_.spriteManager.getSprite("line04");
    rule->setPosition(env.C.x, y);
    group_->insert(rule);
  }
  const double mid = (180.0 + 211.0) / 2;
  std::weak_ptr<CharacterSelect> weak = weak_from_this();
  // On the first page the number stays 1, so showPage() doesn't slide and the press just scrolls
  // to the top; the right arrow does the same on the last page.
  left_ = addButton("buttonArrowLeft", 28, mid, [weak] {
    if (auto self = weak.lock()) self->showPage(std::max(1, self->page_ - 1), true);
  });
  right_ = addButton("buttonArrowRight", env.W - 28, mid, [weak] {
    if (auto self = weak.lock())
      self->showPage(std::min(static_cast<int>(self->app_.objects.packs().size()), self->page_ + 1), true);
  });
  up_ = addButton("buttonArrowUp", env.C.x, mid, [weak] {
    if (auto self = weak.lock()) self->setScrollTarget(kTop);
  });
  updateArrows();
}

void CharacterSelect::buildList() {
  const Env& env = app_.env;
  const auto& packs = app_.objects.packs();
  for (std::size_t i = 0; i < packs.size(); ++i) {
    const std::string title = "- - - - - - - - - " + app_.languages.get(packs[i].title) + " - - - - - - - - -";
    // Pages lie side by side inside the list, one screen width apart, and moving the list's x by
    // whole widths chooses between them.
    addText(*list_, title, env.font.bold, 14, env.W * static_cast<double>(i), -30, 1)->name = "pageHeader";
  }
  buildRandom();
}

void CharacterSelect::buildRow(int k) {
  const Env& env = app_.env;
  const auto& packs = app_.objects.packs();
  // Row k (1..35) of the whole roster: its pack, its place in the pack, its characters.
  int first = 1, r = k;
  std::size_t p = 0;
  // Walks the packs, taking off each one's rows from r and adding its characters to first. If the
  // first pack had 5 rows and 20 characters, k = 7 would leave r = 2 and first = 21, and the next
  // step makes first 25.
  for (; p < packs.size(); ++p) {
    const int rowsInPack = static_cast<int>(packs[p].categories.size());
    if (r <= rowsInPack) break;
    r -= rowsInPack;
    first += packs[p].count;
  }
  // A step beyond the last pack's rows builds nothing; the timer simply goes on to the next step.
  if (p >= packs.size()) return;
  first += (r - 1) * 4;

  SelectRow row;
  row.number = k;
  row.page = static_cast<int>(p) + 1;
  row.group = std::make_shared<qv::Group>();
  row.group->name = "selectRow";
  row.group->setPosition(env.W * static_cast<double>(p), kRowSpacing * (r - 1) + kFirstRowY);
  auto category = addText(*row.group, packs[p].categories[static_cast<std::size_t>(r - 1)],
                          env.font.reserve, 18, -env.C.x + 17, -65, 0);
  category->setAnchor(0, 0.5);
  auto box = app_.spriteManager.getAnimation({{"checkBoxSmallUnChecked", "checkBoxSmallChecked"}, 1000, 0});
  box->name = "rowCheckBox";
  box->setAnchor(1, 0.5);
  box->setPosition(env.C.x - 17, -65);
  row.group->insert(box);
  row.checkBox = box;
  row.count = addText(*row.group, "0" + app_.languages.get(" of 4"), env.font.reserve, 14,
                      env.C.x - 17 - box->localBounds().w - 30, -65, 2);
  row.count->setAnchor(1, 0.5);
  auto rule = app_.spriteManager.getSprite("line06");
  rule->setPosition(0, 90);
  row.group->insert(rule);

  std::weak_ptr<CharacterSelect> weak = weak_from_this();
  for (int c = 1; c <= 4; ++c) {
    const int num = first + c - 1;
    if (num > static_cast<int>(names_.size()) || num - first >= packs[p].count) break;
    SelectIcon& icon = icons_[static_cast<std::size_t>(num - 1)];
    icon.num = num;
    icon.row = k;
    icon.col = c;
    icon.page = row.page;
    icon.unlocked = app_.playerData.characterUnlocked(names_[static_cast<std::size_t>(num - 1)]).has_value();
    CharacterIconOptions o;
    o.name = names_[static_cast<std::size_t>(num - 1)];
    o.unlocked = icon.unlocked;
    o.textWidth = 70;
    o.silhouetteLater = true;  // most of the list is never seen in a visit
    icon.icon = CharacterIcon::create(app_, o);
    // The four columns fall at -1.5, -0.5, 0.5 and 1.5 times the spacing, which is a fraction of
    // the screen width, so the row is centred on its group.
    icon.icon->setPosition((c - 2.5) * kColumnSpacing * env.W, 0);
    // The handler keeps the roster number rather than a pointer and looks the icon up again on
    // each touch, so it finds null once the icon has been dropped.
    icon.icon->setTouchHandler([weak, num](qv::TouchEvent& e) {
      auto self = weak.lock();
      return self ? self->onIconTouch(num, e) : false;
    });
    row.group->insert(icon.icon);
    row.nums.push_back(num);
  }
  list_->insert(row.group);
  // Rows are appended in order of k, so row k sits at rows_[k - 1]. The marker, the sparkles and
  // the opening scroll position depend on that.
  rows_.push_back(std::move(row));
  // Those of the first screen are made as their rows are, a row a step, not all in one frame.
  showSilhouettesNearView();
  // Jumps to where the previous row should have brought the bar, then slides to this row's share,
  // so an unfinished slide can't make it lag. With 35 rows, row 7 goes from about 0.171 to 0.2.
  loaderBar_->setXScale(std::max(0.001, (k - 1) / static_cast<double>(kRows)));
  app_.engine.transitions().to(loaderBar_, {.xScale = k / static_cast<double>(kRows)}, {.timeMs = 24});
}

void CharacterSelect::buildRandom() {
  const Env& env = app_.env;
  const double y = randomY();
  auto label = addText(*list_, app_.languages.get("RANDOM"), env.font.bold, 20, -20, y, 1);
  label->name = "randomLabel";
  auto rule = app_.spriteManager.getSprite("line05");
  rule->setPosition(-20, y + 18);
  list_->insert(rule);
  // A box of its own: it shows its state in both frames and only dips while pressed.
  randomBox_ = app_.spriteManager.getAnimation({{"buttonCheckUnChecked", "buttonCheckChecked"}, 1000, 0});
  randomBox_->name = "randomBox";
  randomBox_->setPosition(60, y);
  std::weak_ptr<CharacterSelect> weak = weak_from_this();
  randomBox_->setTouchHandler([weak, y](qv::TouchEvent& e) {
    auto self = weak.lock();
    if (!self || self->closed_) return false;
    App& app = self->app_;
    if (e.phase == qv::TouchPhase::Began) {
      // With the focus set, the release comes to the box even if the finger has left it, so the
      // box can't stay in its dipped position.
      app.engine.input().setFocus(self->randomBox_, e.id);
      self->randomBox_->setY(y + 4);
      app.sounds.play(clickName(app, "switchDown"));
    } else if (e.phase == qv::TouchPhase::Ended || e.phase == qv::TouchPhase::Cancelled) {
      app.engine.input().releaseFocus(e.id);
      self->randomBox_->setY(y);
      // A cancelled touch lifts the box but leaves the setting as it was.
      if (e.phase == qv::TouchPhase::Ended) {
        self->setRandom(!self->random());
        app.sounds.play(clickName(app, "switchUp"));
      }
    }
    return true;
  });
  list_->insert(randomBox_);
  // Brings the box's frame in line with the stored setting; nothing changes, so there is nothing
  // to save.
  setRandom(random(), false);
}

void CharacterSelect::showList() {
  // Must precede moveMarkerTo(), which keeps the marker hidden while the list isn't loaded.
  loaded_ = true;
  loader_->setVisible(false);
  block(false);
  list_->setVisible(true);
  const int selected = app_.gameVars.selectedCharacter;
  moveMarkerTo(selected);
  updateCheckBoxes();
  const SelectIcon* s = icon(selected);
  double target = kTop;
  // Characters 1 to 4 form the first row, already in view at kTop, so there the list stays at
  // rest. With random on there is no marked character to bring into view.
  if (s && !random() && selected > 4) target = rowFocus(rows_[static_cast<std::size_t>(s->row - 1)].group->y());
  setScrollTarget(target);
  showSilhouettesNearView();
  std::weak_ptr<CharacterSelect> weak = weak_from_this();
  frameListener_ = app_.engine.frameListeners().add(group_, [weak](double) {
    if (auto self = weak.lock()) self->frame();
  });
  sparkleTimer_ = app_.engine.timers().after(group_, kSparkleMs, [weak] {
    if (auto self = weak.lock()) self->sparkleTick();
  }, qv::Timers::kForever);
  // Comes last because a reveal works on icons and rows, which by now are all built and visible.
  reveal_->revealWaiting();
}

void CharacterSelect::frame() {
  if (closed_) return;
  // Clamped again on each frame, as the limit depends on the current page and the target may date
  // from a taller one.
  setScrollTarget(scroll_.actual);  // clamped
  // The drawn position follows the target gradually. This is why drags, arrows and page changes
  // set the target and leave the list's y alone.
  list_->setY(scroll_.getEased(kScrollRate));
  showSilhouettesNearView();
  triggers_->frame();
  up_->setAlpha(scroll_.actual != kTop ? 1.0 : 0.2);
}

// With W = 320 and C.x = 160, page 2 puts the list at -160; its rows, at +320 inside the list,
// then land on 160, the centre.
double CharacterSelect::pageX(int page) const { return app_.env.C.x - (page - 1) * app_.env.W; }

int CharacterSelect::pageOf(int num) const { return app_.objects.getPage(num); }

double CharacterSelect::pageBottom(int page) const {
  const auto& packs = app_.objects.packs();
  if (page < 1 || page > static_cast<int>(packs.size())) return 0;
  const int rows = static_cast<int>(packs[static_cast<std::size_t>(page - 1)].categories.size());
  // Measured in the list's own coordinates, from the last row's place down to its rule. The random
  // box on page 1 and the hidden triggers can reach lower and then decide the result.
  double bottom = kRowSpacing * std::max(0, rows - 1) + kFirstRowY + kRowRuleDrop;
  if (page == 1) bottom = std::max(bottom, randomY() + kRandomHalfHeight);
  return std::max(bottom, HiddenTriggers::lowestOnPage(page));
}

double CharacterSelect::scrollLimit() const {
  const auto& packs = app_.objects.packs();
  if (page_ < 1 || page_ > static_cast<int>(packs.size())) return 0;
  const Env& env = app_.env;
  // Never past the top: a limit below minus the top would pin the list above its resting place.
  double limit = std::max(-kTop, pageBottom(page_) + kBottomRoom - (env.T + env.H));
  // A page taller than the room below the band leaves a row at the band's edge at the limit.
  // Half a row under the band looks broken: the list goes on until that row is wholly behind
  // the band (it was seen whole on the way), so the band's edge meets the row's rule.
  const int rows = static_cast<int>(packs[static_cast<std::size_t>(page_ - 1)].categories.size());
  // With the list at y = -limit, a list point p is on screen at p - limit, so the band's edge cuts
  // the list at kBandBottom + limit. For an edge of 200 and a limit of 300 that is 500, which is
  // compared with each row's extent.
  const double edge = kBandBottom + limit;
  for (int r = 1; r <= rows; ++r) {
    const double y = kRowSpacing * (r - 1) + kFirstRowY;
    if (edge > y - kRowReachUp && edge < y + kRowReachDown) {
      limit = y + kRowRuleDrop - kBandBottom;
      break;
    }
  }
  return limit;
}

// The list's y runs from kTop, at rest, down to minus the limit at the page's end. The limit is
// therefore a positive distance while the scroll position becomes negative.
void CharacterSelect::setScrollTarget(double y) { scroll_.actual = clamp(y, -scrollLimit(), kTop); }

void CharacterSelect::showPage(int page, bool scrollToTop) {
  if (closed_) return;
  if (page != page_) {
    // Set before the slide and the scroll target, because scrollLimit() reads page_ and would
    // otherwise clamp to the page being left.
    page_ = page;
    slideList(pageX(page_), kPageSlideMs);
  }
  // Without scrollToTop the old position is kept, but clamped again, since the new page may be
  // shorter.
  if (scrollToTop) setScrollTarget(kTop);
  else setScrollTarget(scroll_.actual);
  updateArrows();
  if (loaded_) showSilhouettesNearView();
}

void CharacterSelect::showSilhouettesNearView() {
  if (closed_ || !list_) return;
  const Env& env = app_.env;
  const double listX = list_->x();
  for (const SelectRow& row : rows_) {
    // Across: the page the list stands on (or between, while it slides) and the one it goes to.
    const bool across = row.page == page_ || std::abs(listX + row.group->x() - env.C.x) < env.W;
    // Down: within `room` of the screen, where the list is or where it is heading. The row
    // reaches kRowReachUp above its place and its rule kRowRuleDrop below.
    auto near = [&](double room) {
      if (!across) return false;
      // Both the drawn and the target position count, so after a long jump the rows at the
      // destination are made before the list gets there, while those still on screen stay.
      for (double listY : {list_->y(), scroll_.actual}) {
        const double y = listY + row.group->y();
        if (y + kRowRuleDrop > env.T - room && y - kRowReachUp < env.T + env.H + room) return true;
      }
      return false;
    };
    // Two distances keep a row near the border from being made and dropped over and over: within
    // kSilhouetteReach it is shown, beyond kSilhouetteDrop it is let go, and in between it stays
    // as it was.
    const bool show = near(kSilhouetteReach);
    if (!show && near(kSilhouetteDrop)) continue;  // kept as it is
    for (int num : row.nums)
      if (SelectIcon* i = icon(num)) i->icon->showSilhouette(show);
  }
}

void CharacterSelect::slideList(double x, double ms) {
  // A slide still running would pull the list's x towards the previous page, so it is stopped
  // first. The slide touches x alone; y belongs to frame().
  app_.engine.transitions().cancelFor(list_);
  app_.engine.transitions().to(list_, {.x = x}, {.timeMs = ms, .easing = qv::Easing::InOutQuad});
  setScrollTarget(scroll_.actual);
}

void CharacterSelect::updateArrows() {
  if (left_) left_->setAlpha(page_ == 1 ? 0.2 : 1.0);
  if (right_) right_->setAlpha(page_ == static_cast<int>(app_.objects.packs().size()) ? 0.2 : 1.0);
}

void CharacterSelect::block(bool on) {
  if (!blocker_) return;
  // Blocking is nothing but this flag on an undrawn, full-screen rectangle that swallows touches,
  // and blocked() reads the same flag back. Raising it to the front covers whatever was inserted
  // or lifted since.
  blocker_->hitTestable = on;
  if (on) blocker_->toFront();
}

bool CharacterSelect::blocked() const { return blocker_ && blocker_->hitTestable; }

SelectIcon* CharacterSelect::icon(int num) {
  // Null covers three cases: a number outside the roster, a row not built yet, and an icon already
  // dropped by stopAll(). Callers must check.
  if (num < 1 || num > static_cast<int>(icons_.size())) return nullptr;
  SelectIcon& i = icons_[static_cast<std::size_t>(num - 1)];
  return i.icon ? &i : nullptr;
}

int CharacterSelect::unlockedCount() const {
  int n = 0;
  // Asks the player data instead of the icons, so the count is right before the rows exist and
  // includes characters unlocked during the visit.
  for (const auto& name : names_)
    if (app_.playerData.characterUnlocked(name)) ++n;
  return n;
}

void CharacterSelect::refreshUnlockedCount(bool pop) {
  if (stats_.empty()) return;
  StatBlock& b = stats_.front();
  b.number->setText(std::to_string(unlockedCount()) + " / " + std::to_string(names_.size()));
  b.label->setText(app_.languages.get("MULPABLES"));
  if (!pop) return;
  auto& tr = app_.engine.transitions();
  // An earlier pop could still be shrinking the block. It is stopped, the block jumps to 1.2,
  // holds for half a second, and then takes another half to return to 1.
  tr.cancelFor(b.group);
  b.group->setScale(1.2);
  tr.to(b.group, {.xScale = 1.0, .yScale = 1.0}, {.delayMs = 500, .timeMs = 500, .easing = qv::Easing::InOutQuad});
}

bool CharacterSelect::updateCheckBoxes(bool skipCelebration) {
  bool celebrated = false;
  for (const SelectRow& row : rows_) {
    int n = 0;
    for (int num : row.nums)
      if (app_.playerData.characterUnlocked(names_[static_cast<std::size_t>(num - 1)])) ++n;
    if (auto* box = dynamic_cast<qv::Sprite*>(row.checkBox.get())) box->setFrame(n >= 4 ? 2 : 1);
    row.count->setText(std::to_string(n) + app_.languages.get(" of 4"));
    auto& last = rowCounts_[static_cast<std::size_t>(row.number - 1)];
    // A row is celebrated when its count goes from 3 to 4 between two calls. The first call merely
    // records the counts, so rows complete at opening stay quiet, and one call celebrates a single
    // row at most.
    if (countsTaken_ && !skipCelebration && !celebrated && last && *last == 3 && n == 4) {
      celebrated = true;
      reveal_->rowCompleted(row);
    }
    // Recorded even when the celebration is skipped, so a later call doesn't make up for it.
    last = n;
  }
  countsTaken_ = true;
  return celebrated;
}

bool CharacterSelect::random() const {
  return app_.playerData.settings().getNumber("randomCharacter") == 1;
}

void CharacterSelect::setRandom(bool on, bool save) {
  auto& s = app_.playerData.settings();
  // Compared before the setting is written; afterwards the two would be equal and the change would
  // never be saved.
  const bool changed = random() != on;
  s.set("randomCharacter", on ? 1 : 0);
  if (save && changed) s.save();
  // Forgetting the selection means that the next tap on that same character selects it again
  // instead of closing the screen.
  if (on) selection_.reset();
  if (auto* box = dynamic_cast<qv::Sprite*>(randomBox_.get())) box->setFrame(on ? 2 : 1);
  moveMarkerTo(app_.gameVars.selectedCharacter);
}

void CharacterSelect::moveMarkerTo(int num) {
  if (!marker_) return;
  const SelectIcon* s = icon(num);
  // Hidden with nothing selected, with "RANDOM" ticked and until a starter has been picked.
  if (!s || !loaded_ || random() || !app_.playerData.settings().has("hasPickedStarter")) {
    marker_->setVisible(false);
    return;
  }
  const auto& row = rows_[static_cast<std::size_t>(s->row - 1)].group;
  // Round the character, as the starter pick marks it: lower down, its lowest pointer would lie
  // across the icon's name.
  marker_->setPosition(row->x() + s->icon->x(), row->y() + s->icon->y() + CharacterIcon::kBodyY);
  marker_->toBack();  // under the rows, as the reveal may have lifted it
  marker_->setVisible(true);
}

void CharacterSelect::selectIcon(int num) {
  SelectIcon* s = icon(num);
  if (!s) return;
  // Both values are stored before setRandom(false), which places the marker by
  // gameVars.selectedCharacter and may save the settings. If random was already off it saves
  // nothing, and the choice reaches storage when destroy() saves.
  app_.gameVars.selectedCharacter = num;
  app_.playerData.settings().set("selectedCharacter", num);
  setRandom(false);
  moveMarkerTo(num);
  selection_ = num;
}

bool CharacterSelect::onIconTouch(int num, qv::TouchEvent& e) {
  SelectIcon* s = icon(num);
  // A locked icon returns false and leaves the touch to whatever lies below it, so a drag can
  // still begin there.
  if (!s || !s->unlocked || closed_ || e.phase != qv::TouchPhase::Began) return false;
  // Kept for the release, which arrives in onScrollTouch() because the scroll area takes the
  // focus.
  pressed_ = num;
  app_.sounds.play(clickName(app_, "switchDown"));
  app_.engine.transitions().cancelFor(s->icon);
  app_.engine.transitions().to(s->icon, {.xScale = kIconPressScale, .yScale = kIconPressScale},
                               {.timeMs = kIconPressMs});
  // The drag of the list takes the touch over; its release comes back to the icon.
  return onScrollTouch(e);
}

bool CharacterSelect::onScrollTouch(qv::TouchEvent& e) {
  if (closed_) return false;
  switch (e.phase) {
    case qv::TouchPhase::Began:
      dragging_ = true;
      dragged_ = false;
      dragTouch_ = e.id;
      dragListY_ = list_->y();
      dragFingerY_ = e.y;
      app_.engine.input().setFocus(scrollArea_, e.id);
      return true;
    case qv::TouchPhase::Moved: {
      // Moves and releases of another finger are swallowed without effect, so a second touch can't
      // tug the list or end the drag.
      if (!dragging_ || e.id != dragTouch_) return true;
      // Measured from where the drag began, not from the last move, so clamping at an end adds no
      // drift: the list follows again when the finger comes back.
      const double offset = kDragFactor * (e.y - dragFingerY_);
      setScrollTarget(dragListY_ + offset);
      // Stays set for the rest of the touch. Going past the threshold and returning to the start
      // still counts as a drag, not a tap.
      if (std::abs(offset) > kDragThreshold) dragged_ = true;
      return true;
    }
    case qv::TouchPhase::Ended:
    case qv::TouchPhase::Cancelled: {
      if (!dragging_ || e.id != dragTouch_) return true;
      dragging_ = false;
      setScrollTarget(scroll_.actual);
      app_.engine.input().releaseFocus(e.id);
      const auto pressed = pressed_;
      // Cleared before iconReleased(), which may close the screen, so the press can't be handled
      // twice.
      pressed_.reset();
      if (pressed) {
        SelectIcon* s = icon(*pressed);
        if (s) {
          app_.sounds.play(clickName(app_, "switchUp"));
          app_.engine.transitions().to(s->icon, {.xScale = 1.0, .yScale = 1.0}, {.timeMs = kIconPressMs});
        }
        // The icon springs back in any case, but a cancelled touch or a drag selects nothing.
        if (e.phase == qv::TouchPhase::Ended && !dragged_) iconReleased(*pressed);
      }
      return true;
    }
  }
  return true;
}

void CharacterSelect::iconReleased(int num) {
  SelectIcon* s = icon(num);
  if (!s) return;
  auto keep = shared_from_this();  // a close below may reload the scene that owns the screen
  if (selection_ && *selection_ != num)
    if (SelectIcon* previous = icon(*selection_); previous && previous->character())
      previous->character()->deselect();
  if (CharacterBody* body = s->character()) {
    body->positive();
    body->talk();
    body->setLookingAngleInstant();
  }
  // Read before selectIcon() sets selection_ to num; afterwards each tap would look like a second
  // one and close the screen.
  const bool again = selection_ && *selection_ == num;
  selectIcon(num);
  if (again) destroy();
}

void CharacterSelect::sparkleTick() {
  if (closed_) return;
  std::vector<int> candidates;
  for (const SelectIcon& i : icons_)
    if (i.icon && i.unlocked && i.num >= 2) candidates.push_back(i.num);
  // Character 1 is the fallback while fewer than two others are unlocked.
  int chosen = 1;
  if (candidates.size() >= 2)
    chosen = candidates[static_cast<std::size_t>(app_.engine.random().between(1, static_cast<int>(candidates.size()) - 1))];
  const SelectIcon* s = icon(chosen);
  if (!s) return;
  const auto& row = rows_[static_cast<std::size_t>(s->row - 1)].group;
  const qv::Vec2 at{row->x() + s->icon->x(), row->y() + s->icon->y()};
  Sparkle::emit(app_, *list_, at);
  // About half of the ticks add a second sparkle one period later at the same point. The point is
  // in list coordinates and copied, so it stays right while the list scrolls.
  if (app_.engine.random().between(1, 2) == 2) {
    std::weak_ptr<CharacterSelect> weak = weak_from_this();
    app_.engine.timers().after(group_, kSparkleMs, [weak, at] {
      auto self = weak.lock();
      if (self && !self->closed_) Sparkle::emit(self->app_, *self->list_, at);
    });
  }
}

void CharacterSelect::destroy() {
  if (closed_) return;
  // onClose_ or the scene change may let go of the last outside reference; this one keeps the
  // members valid until the function returns.
  auto keep = shared_from_this();
  // Set first, so that a second destroy() from one of the callbacks below returns at once and
  // touch or timer handlers do nothing more.
  closed_ = true;
  App& app = app_;
  GameVars& vars = app.gameVars;
  auto& s = app.playerData.settings();
  // 1-2. The back key quits again; the press count is kept.
  app.env.backButtonFunction = [&app] { app.engine.requestQuit(); };
  block(false);
  s.set("mystery", vars.mysteryCount);
  // Saved before onClose_ runs, so the press count and selection are stored whatever the callback
  // does. The second save below picks up what the callbacks changed.
  s.save();
  if (onClose_) onClose_();
  // 3.
  if (vars.mysteryCount > 0) {
    app.gc.submitScore("mystery", vars.mysteryCount);
    userAction(app, "Closed character select", "Mystery score", vars.mysteryCount);
  }
  // 4.
  if (vars.refreshCharacter) vars.refreshCharacter();
  s.save();
  // 5.
  stopAll();
  // 6-7. A creation made without a starter, a move to or from the second page, or a free
  // character all need a fresh game scene.
  const bool pageRule = (page_ == 2) != openedOnPage2_;
  // The page rule holds when just one of the opening and closing pages is page 2: going from 1 to
  // 2 reloads, from 1 to 3 doesn't. freeMulpable is read here before the next line clears it.
  const bool reload = !starterAtOpening_ || pageRule || vars.freeMulpable;
  vars.freeMulpable = false;
  if (reload) {
    app.engine.scenes().removeHidden();
    app.engine.scenes().gotoScene("reload");  // last: it tears the game scene down
  }
}

void CharacterSelect::release() {
  if (released_) return;
  // Marks the screen closed without the saving and callbacks of destroy(). After a normal close
  // released_ is already set and nothing happens.
  closed_ = true;
  stopAll();
}

void CharacterSelect::stopAll() {
  if (released_) return;
  // Set at the start, so the teardown runs once whether destroy() or the destructor gets here
  // first.
  released_ = true;
  if (reveal_) reveal_->stop();
  if (frameListener_) app_.engine.frameListeners().remove(frameListener_);
  frameListener_ = 0;
  if (group_) {
    // Covers the row steps and both kinds of sparkle timer, since all of them were started with
    // group_ as their target.
    app_.engine.timers().cancelFor(group_);
    app_.engine.transitions().cancelFor(list_);
  }
  // Closed for good: the icons go now rather than with the game scene that keeps this screen
  // (the locked ones' white silhouettes are made for them and go with them).
  for (SelectIcon& i : icons_)
    if (i.icon) {
      // The icon stops its own timer and pops before it leaves the row, and the reset makes icon()
      // answer null from here on.
      i.icon->destroy();
      i.icon->removeSelf();
      i.icon.reset();
    }
  if (group_) group_->removeSelf();
  // The icons' many small blocks lie between others the game keeps: the heap hands their
  // pages back (about 4 MB in a window) rather than keeping them resident through the run.
  qv::Display::returnFreedHeap();
}

std::shared_ptr<Button> CharacterSelect::addButton(const std::string& frame, double x, double y,
                                                   std::function<void()> onRelease) {
  ButtonOptions o;
  // One base name gives both frames: "buttonClose" stands for "buttonCloseUp" and
  // "buttonCloseDown", and is also the button's display name.
  o.frameUp = frame + "Up";
  o.frameDown = frame + "Down";
  o.onRelease = std::move(onRelease);
  auto b = Button::create(app_, o);
  b->name = frame;
  b->setPosition(x, y);
  group_->insert(b);
  return b;
}

std::shared_ptr<qv::Text> CharacterSelect::addText(qv::Group& parent, const std::string& text,
                                                   const std::string& font, double size, double x,
                                                   double y, int align, double width) {
  qv::TextOptions t;
  t.text = text;
  t.font = font;
  t.fontSize = size;
  t.width = width;
  // 0 aligns left, 2 right, and any other value centres.
  t.align = align == 0 ? qv::TextAlign::Left : align == 2 ? qv::TextAlign::Right : qv::TextAlign::Center;
  t.color = app_.colorSchemes.get("text");
  auto txt = app_.engine.display().newText(t);
  txt->setPosition(x, y);
  parent.insert(txt);
  return txt;
}

// A snapshot of the screen as JSON. "scroll" is the eased position and "scrollTarget" the one it
// is heading for, so the two differ while the list moves; a missing selection or reveal is written
// as null.
nlohmann::json CharacterSelect::state() const {
  nlohmann::json j;
  j["page"] = page_;
  j["scroll"] = scroll_.eased;
  j["scrollTarget"] = scroll_.actual;
  j["loaded"] = loaded_;
  j["rowsBuilt"] = rows_.size();
  j["selectedCharacter"] = app_.gameVars.selectedCharacter;
  j["selection"] = selection_ ? nlohmann::json(*selection_) : nlohmann::json();
  j["random"] = random();
  j["unlockCharacters"] = app_.gameVars.unlockCharacters;
  j["revealPhase"] = UnlockReveal::phaseName(reveal_->phase());
  j["revealing"] = reveal_->revealing() ? nlohmann::json(*reveal_->revealing()) : nlohmann::json();
  j["blocked"] = blocked();
  j["triggers"] = triggers_->state();
  return j;
}

}  // namespace quorvel
