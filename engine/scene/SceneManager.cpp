/*
 * Keeps created scenes by name and moves between them one change at a time. gotoScene queues names
 * and the outermost call drains the queue through change, which hides the old scene, makes the new
 * one from its factory when needed and shows it. Scene events run through the error guard and may
 * themselves remove scenes, so change looks a scene up again by name after hide and create.
 */
#include "engine/scene/SceneManager.h"

#include <cassert>

#include "engine/core/ErrorGuard.h"
#include "engine/core/Log.h"
#include "engine/display/Group.h"

namespace qv {

SceneManager::SceneManager(std::shared_ptr<Group> layer, const ErrorGuard& guard, Log& log)
    : layer_(std::move(layer)), guard_(guard), log_(log) {
  assert(layer_);
}

SceneManager::~SceneManager() { removeAll(); }

void SceneManager::registerScene(const std::string& name, Factory factory) {
  assert(factory);
  factories_[name] = std::move(factory);
}

void SceneManager::run(const std::function<void()>& fn, const char* what,
                       const std::string& scene) {
  if (!guard_.run(fn)) log_.write("Scene \"" + scene + "\" failed in " + what);
}

bool SceneManager::gotoScene(const std::string& name) {
  if (!hasScene(name)) {
    log_.write("No scene named \"" + name + "\"");
    return false;
  }
  requests_.push_back(name);
  if (changing_) return true;  // runs when the change in progress is done
  changing_ = true;
  while (!requests_.empty()) {
    // Copied and popped before the change, because change holds a reference to the name while
    // events may push more requests.
    std::string next = requests_.front();
    requests_.pop_front();
    change(next);
  }
  changing_ = false;
  return true;
}

void SceneManager::change(const std::string& name) {
  if (name == current_) return;
  if (Scene* old = current()) {
    // A copy, since a hide event that calls removeAll clears current_.
    std::string oldName = current_;
    run([&] { old->hide(*old->view()); }, "hide", oldName);
    if (Scene* still = find(oldName)) still->view()->setVisible(false);
  }
  // Set before create runs, so a removeHidden called from that event spares the new scene.
  current_ = name;
  Scene* scene = find(name);
  if (!scene) {
    auto made = factories_.at(name)();
    if (!made) {
      log_.write("Scene \"" + name + "\" could not be made");
      // The old scene is already hidden, so none is current until a later request succeeds.
      current_.clear();
      return;
    }
    made->name_ = name;
    made->view_ = std::make_shared<Group>();
    made->view_->name = name;
    layer_->insert(made->view_);
    scene = made.get();
    scenes_[name] = std::move(made);
    run([&] { scene->create(*scene->view()); }, "create", name);
    // The create event may have removed this very scene or moved on to another one.
    scene = find(name);
    if (!scene || current_ != name) return;
  }
  scene->view()->setVisible(true);
  scene->view()->toFront();
  run([&] { scene->show(*scene->view()); }, "show", name);
}

void SceneManager::destroyScene(const std::string& name) {
  auto it = scenes_.find(name);
  if (it == scenes_.end()) return;
  // Taken out first: a destroy event that asks for scene changes sees a consistent list.
  std::unique_ptr<Scene> scene = std::move(it->second);
  scenes_.erase(it);
  // The local pointer keeps the scene and its view alive through its own destroy event; the view
  // leaves the tree only afterwards.
  run([&] { scene->destroy(*scene->view()); }, "destroy", name);
  scene->view_->removeSelf();
  scene->view_.reset();
}

void SceneManager::removeHidden() {
  // Walks a copy of the names, because destroyScene erases from scenes_; a name that a destroy
  // event has already removed is skipped there.
  for (const auto& name : createdNames())
    if (name != current_) destroyScene(name);
}

bool SceneManager::removeScene(const std::string& name) {
  if (name == current_ || !scenes_.count(name)) return false;
  destroyScene(name);
  return true;
}

void SceneManager::removeAll() {
  current_.clear();
  for (const auto& name : createdNames()) destroyScene(name);
}

Scene* SceneManager::current() const { return find(current_); }

Scene* SceneManager::find(const std::string& name) const {
  auto it = scenes_.find(name);
  return it == scenes_.end() ? nullptr : it->second.get();
}

std::vector<std::string> SceneManager::createdNames() const {
  std::vector<std::string> out;
  for (const auto& kv : scenes_) out.push_back(kv.first);
  return out;
}

}  // namespace qv
