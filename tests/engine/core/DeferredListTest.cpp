#include "engine/core/DeferredList.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv {
namespace {

// Entries are names; a walk records the names it visits.
class DeferredListTest : public ::testing::Test {
 protected:
  using List = DeferredList<std::string>;

  std::vector<std::string> walk(const std::function<void(List::Entry&)>& during = {}) {
    std::vector<std::string> seen;
    list.walk([&](List::Entry& e) {
      seen.push_back(e.item);
      if (during) during(e);
    });
    return seen;
  }

  static CallbackTarget keyed(const void* key) { return {key, {}}; }

  List list;
  int ownerA = 0, ownerB = 0;  // their addresses are the target keys
};

using Names = std::vector<std::string>;

TEST_F(DeferredListTest, AddedDuringAWalkRunsFromTheNextWalkAfterTheOthers) {
  list.add("a");
  list.add("b");
  List::Id added = 0;
  EXPECT_EQ(walk([&](List::Entry& e) {
              if (e.item == "a") {
                added = list.add("c");
                // Counted and found at once, though not walked yet.
                EXPECT_EQ(list.count(), 3u);
                ASSERT_NE(list.find(added), nullptr);
                EXPECT_EQ(list.find(added)->item, "c");
              }
            }),
            (Names{"a", "b"}));
  EXPECT_EQ(walk(), (Names{"a", "b", "c"}));
  EXPECT_NE(added, 0u);
}

// Every way of removing an entry that has not had its turn yet stops it at once.
TEST_F(DeferredListTest, RemovedDuringAWalkIsSkippedForTheRestOfIt) {
  struct Case {
    const char* name;
    std::function<void(List&, List::Id later, const void* laterKey)> removeLater;
    Names walked;
    std::size_t countAfter;
  };
  const Case cases[] = {
      {"by id", [](List& l, List::Id id, const void*) { EXPECT_TRUE(l.remove(id)); },
       {"first", "other"}, 2},
      {"by key", [](List& l, List::Id, const void* key) { EXPECT_EQ(l.removeFor(key), 1); },
       {"first", "other"}, 2},
      {"all", [](List& l, List::Id, const void*) { l.clear(); }, {"first"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    List l;
    l.add("first");
    List::Id later = l.add("later", keyed(&ownerA));
    l.add("other", keyed(&ownerB));
    Names seen;
    l.walk([&](List::Entry& e) {
      seen.push_back(e.item);
      if (e.item == "first") {
        c.removeLater(l, later, &ownerA);
        EXPECT_EQ(l.find(later), nullptr);
        EXPECT_EQ(l.count(), c.countAfter);
      }
    });
    EXPECT_EQ(seen, c.walked);
    EXPECT_EQ(l.count(), c.countAfter);
  }
}

TEST_F(DeferredListTest, TheRunningEntryCanRemoveItselfAndStaysUsableUntilItReturns) {
  List::Id self = list.add("self");
  list.add("next");
  EXPECT_EQ(walk([&](List::Entry& e) {
              if (e.item != "self") return;
              EXPECT_TRUE(list.remove(self));
              EXPECT_FALSE(list.remove(self));  // once only
              EXPECT_EQ(list.count(), 1u);
              // Neither moved nor destroyed before the walk is over (the sanitizer would tell).
              EXPECT_EQ(e.item, "self");
              EXPECT_EQ(e.id, self);
            }),
            (Names{"self", "next"}));
  EXPECT_EQ(walk(), (Names{"next"}));
}

TEST_F(DeferredListTest, AVisitorDropsAnEntryBySettingDead) {
  list.add("once");
  list.add("kept");
  EXPECT_EQ(walk([&](List::Entry& e) {
              if (e.item == "once") e.dead = true;
              if (e.item == "kept") {
                EXPECT_EQ(list.count(), 1u);
              }
            }),
            (Names{"once", "kept"}));
  EXPECT_EQ(walk(), (Names{"kept"}));
}

TEST_F(DeferredListTest, CancelByKeyReachesWalkedAndWaitingEntries) {
  list.add("a1", keyed(&ownerA));
  list.add("b1", keyed(&ownerB));
  list.add("plain");
  int removed = -1;
  walk([&](List::Entry& e) {
    if (e.item != "a1") return;
    list.add("a2", keyed(&ownerA));  // waits for the next walk
    list.add("b2", keyed(&ownerB));
    removed = list.removeFor(&ownerA);
  });
  EXPECT_EQ(removed, 2);  // the walked one and the waiting one
  EXPECT_EQ(list.count(), 3u);
  EXPECT_EQ(walk(), (Names{"b1", "plain", "b2"}));

  // A null key is plain work with no object: it matches nothing, not the plain entry.
  EXPECT_EQ(list.removeFor(nullptr), 0);
  EXPECT_EQ(list.removeFor(&ownerA), 0);
  EXPECT_EQ(list.removeFor(&ownerB), 2);
  EXPECT_EQ(walk(), (Names{"plain"}));
}

TEST_F(DeferredListTest, CountsLiveEntriesOutsideAWalkToo) {
  EXPECT_EQ(list.count(), 0u);
  List::Id a = list.add("a");
  List::Id b = list.add("b");
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(list.count(), 2u);
  EXPECT_TRUE(list.remove(a));
  EXPECT_FALSE(list.remove(a));
  EXPECT_FALSE(list.remove(0));
  EXPECT_EQ(list.find(a), nullptr);
  EXPECT_EQ(list.count(), 1u);
  list.clear();
  EXPECT_EQ(list.count(), 0u);
  EXPECT_EQ(walk(), Names{});
  // Ids are not reused after a clear.
  EXPECT_NE(list.add("c"), b);
}

TEST_F(DeferredListTest, ClearDuringAWalkAlsoDropsWhatWasAddedInIt) {
  list.add("a");
  list.add("b");
  walk([&](List::Entry& e) {
    if (e.item != "a") return;
    list.add("new");
    list.clear();
    EXPECT_EQ(list.count(), 0u);
    list.add("after clear");  // a fresh add after the clear survives it
  });
  EXPECT_EQ(walk(), (Names{"after clear"}));
}

TEST_F(DeferredListTest, AVisitorAnsweringFalseStopsTheWalk) {
  list.add("a");
  list.add("stop");
  list.add("c");
  Names seen;
  list.walk([&](List::Entry& e) {
    seen.push_back(e.item);
    return e.item != "stop";
  });
  EXPECT_EQ(seen, (Names{"a", "stop"}));
  EXPECT_FALSE(list.walking());
  EXPECT_EQ(walk(), (Names{"a", "stop", "c"}));  // stopping removes nothing
}

// A listener that fires its own event again walks the list from inside the walk.
TEST_F(DeferredListTest, AWalkInsideAWalkLeavesErasingToTheOuterOne) {
  List::Id a = list.add("a");
  list.add("b");
  list.add("c");
  Names inner;
  Names outer = walk([&](List::Entry& e) {
    if (e.item != "a") return;
    EXPECT_TRUE(list.remove(a));
    list.add("d");
    inner = walk([&](List::Entry& ie) {
      if (ie.item == "b") list.remove(ie.id);
    });
    EXPECT_TRUE(list.walking());
    EXPECT_EQ(e.item, "a");  // the outer entry survived the inner walk
  });
  EXPECT_EQ(inner, (Names{"b", "c"}));  // neither the removed one nor the waiting one
  EXPECT_EQ(outer, (Names{"a", "c"}));
  EXPECT_FALSE(list.walking());
  EXPECT_EQ(walk(), (Names{"c", "d"}));
}

TEST_F(DeferredListTest, AVisitorThatThrowsDoesNotLeaveTheListWalking) {
  list.add("a");
  list.add("b");
  EXPECT_THROW(list.walk([&](List::Entry& e) {
                 list.add("added");
                 list.remove(e.id);
                 throw std::runtime_error("escaped");
               }),
               std::runtime_error);
  EXPECT_FALSE(list.walking());
  EXPECT_EQ(walk(), (Names{"b", "added"}));
  list.add("later");  // straight into the list again, not left waiting
  EXPECT_EQ(walk(), (Names{"b", "added", "later"}));
}

}  // namespace
}  // namespace qv
