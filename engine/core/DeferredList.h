#pragma once
// The bookkeeping shared by everything that keeps a list of callbacks and walks it while those
// callbacks may add to it or remove from it: timers, transitions, frame listeners, app-event
// and key listeners. Each entry gets an id (never 0) and may belong to an object (its
// CallbackTarget), so it can be removed by id, by object or all at once.
//
// What a callback running inside walk() may rely on:
// - Adding is safe. The new entry waits in a side list: the running walk does not visit it,
//   the next walk does, after everything that was there before (order of adding is kept).
//   It counts, and find() sees it, from the moment it is added.
// - Removing takes effect at once: a removed entry is not visited for the rest of the walk,
//   does not count and is not found, whether it was waiting or walked, and whether it is
//   the one running now. Removed entries are only erased once the outermost walk is over,
//   so the entry being visited is never moved or destroyed under its own callback.
// - A walk may start inside a walk (a listener that fires the event again): the inner walk
//   visits the same live entries and leaves erasing to the outer one.
// Outside a walk, adds go straight to the list and removes erase at once.
//
// One game thread only. T is the manager's own part of an entry (a due time, an easing...).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/CallbackTarget.h"

namespace qv {

template <class T>
class DeferredList {
 public:
  using Id = std::uint64_t;  // 0 is never an entry

  struct Entry {
    Id id = 0;
    T item;
    CallbackTarget target;
    bool dead = false;  // removed: skipped, not counted, erased after the walk
  };

  DeferredList() = default;
  DeferredList(const DeferredList&) = delete;
  DeferredList& operator=(const DeferredList&) = delete;

  Id add(T item, CallbackTarget target = {}) {
    Id id = nextId_++;
    (walking() ? pending_ : entries_).push_back({id, std::move(item), std::move(target), false});
    return id;
  }

  // The live entry with this id, waiting or walked; null when unknown or removed. The pointer
  // is good until the next add or remove outside a walk.
  Entry* find(Id id) {
    for (auto* list : {&entries_, &pending_})
      for (auto& e : *list)
        if (e.id == id && !e.dead) return &e;
    return nullptr;
  }
  const Entry* find(Id id) const { return const_cast<DeferredList*>(this)->find(id); }

  // Answers whether there was such a live entry.
  bool remove(Id id) {
    Entry* e = find(id);
    if (!e) return false;
    e->dead = true;
    sweepUnlessWalking();
    return true;
  }
  // Removes every live entry whose target has this key; answers how many. A null key
  // matches nothing (plain work with no object is only removed by id or by clear()).
  int removeFor(const void* targetKey) {
    if (!targetKey) return 0;
    int n = 0;
    for (auto* list : {&entries_, &pending_})
      for (auto& e : *list)
        if (!e.dead && e.target.key == targetKey) { e.dead = true; ++n; }
    sweepUnlessWalking();
    return n;
  }
  void clear() {
    for (auto* list : {&entries_, &pending_})
      for (auto& e : *list) e.dead = true;
    sweepUnlessWalking();
  }

  // Live entries, waiting ones included.
  std::size_t count() const {
    auto live = [](const Entry& e) { return !e.dead; };
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), live) +
                                    std::count_if(pending_.begin(), pending_.end(), live));
  }

  bool walking() const { return depth_ > 0; }

  // Calls fn(T&) for every live entry, waiting ones included. Adds nothing and removes nothing.
  template <class Fn>
  void forEachLive(Fn&& fn) {
    for (auto* list : {&entries_, &pending_})
      for (auto& e : *list)
        if (!e.dead) fn(e.item);
  }

  // Calls visit(Entry&) for each entry that was in the list when the walk began and is still
  // live when its turn comes, in the order they were added. The visitor drops an entry by
  // setting its `dead` (at once, as remove() does). A visitor that returns bool stops the
  // walk by answering false.
  template <class Visit>
  void walk(Visit&& visit) {
    WalkDepth depth(*this);
    // Index loop: during a walk adds only go to pending_, so entries_ neither grows nor moves.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      Entry& e = entries_[i];
      if (e.dead) continue;
      if constexpr (std::is_same_v<std::invoke_result_t<Visit&, Entry&>, bool>) {
        if (!visit(e)) break;
      } else {
        visit(e);
      }
    }
  }

 private:
  // Keeps the walk count right even when a visitor throws past the walk.
  struct WalkDepth {
    explicit WalkDepth(DeferredList& list) : list(list) { ++list.depth_; }
    ~WalkDepth() {
      --list.depth_;
      list.sweepUnlessWalking();
    }
    DeferredList& list;
  };

  // Erases removed entries and moves the waiting ones to the end of the list.
  void sweepUnlessWalking() {
    if (walking()) return;
    std::erase_if(entries_, [](const Entry& e) { return e.dead; });
    for (auto& e : pending_)
      if (!e.dead) entries_.push_back(std::move(e));
    pending_.clear();
  }

  std::vector<Entry> entries_;
  std::vector<Entry> pending_;  // added during a walk
  int depth_ = 0;               // walks running, nested ones included
  Id nextId_ = 1;
};

}  // namespace qv
