#pragma once
// Scenes by name: register a factory, go to a scene (immediate: the current scene hides, the
// new one is created when it does not exist yet, then shows), remove hidden scenes. Each scene
// lives in its own group under the layer given at construction. Errors in a scene's events are
// contained by the error guard. A request made from inside a scene event runs right after the
// change in progress, so events never interleave.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"

namespace qv {

class ErrorGuard;
class Group;
class Log;

class SceneManager {
 public:
  using Factory = std::function<std::unique_ptr<Scene>()>;

  // layer: the group the scene views go under (not owned; held while scenes live).
  SceneManager(std::shared_ptr<Group> layer, const ErrorGuard& guard, Log& log);
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;
  ~SceneManager();

  void registerScene(const std::string& name, Factory factory);
  bool hasScene(const std::string& name) const { return factories_.count(name) != 0; }

  // Answers false (and logs) for an unknown name. Going to the current scene does nothing.
  bool gotoScene(const std::string& name);
  // Destroys every created scene that is not the current one.
  void removeHidden();
  // Destroys one scene; the current scene is not removed (answers false).
  bool removeScene(const std::string& name);
  // Destroys every scene, the current one included (engine shutdown).
  void removeAll();

  // "" before the first scene.
  const std::string& currentName() const { return current_; }
  Scene* current() const;
  Scene* find(const std::string& name) const;  // created scenes only
  std::vector<std::string> createdNames() const;

 private:
  void change(const std::string& name);
  void destroyScene(const std::string& name);
  void run(const std::function<void()>& fn, const char* what, const std::string& scene);

  std::shared_ptr<Group> layer_;
  const ErrorGuard& guard_;
  Log& log_;
  std::map<std::string, Factory> factories_;
  std::map<std::string, std::unique_ptr<Scene>> scenes_;
  std::string current_;
  std::deque<std::string> requests_;
  bool changing_ = false;
};

}  // namespace qv
