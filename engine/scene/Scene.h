#pragma once
// One scene: a display group of its own under the scene layer, and four events. create builds
// the view once; show and hide run each time the scene comes to the front or leaves it;
// destroy runs when the scene is removed, after which its view is gone from the tree.
// Scene changes are immediate; a scene may ask for another from inside any of its events.

#include <memory>
#include <string>

namespace qv {

class Group;

class Scene {
 public:
  virtual ~Scene() = default;

  const std::string& name() const { return name_; }
  // The scene's own group; null before create and after destroy.
  const std::shared_ptr<Group>& view() const { return view_; }

 protected:
  friend class SceneManager;
  virtual void create(Group& /*view*/) {}
  virtual void show(Group& /*view*/) {}
  virtual void hide(Group& /*view*/) {}
  virtual void destroy(Group& /*view*/) {}

 private:
  std::string name_;
  std::shared_ptr<Group> view_;
};

}  // namespace qv
